#!/usr/bin/env python3
"""Builds the *.trace test data from the captured scenarios (a .hex and an annotated .md each).

Usage: extract.py <folder with the captures>   (writes *.trace beside this script)
Each .trace holds, per batch: "batch <t> <stream> <dir> <hex>" followed by the decoded
message lines of the annotation, indented by two spaces.
"""
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
BATCH = re.compile(r"^- `([0-9.]+)` (s\d+) (\S+) \(len (\d+), on wire")
MESSAGE = re.compile(r"^    - `(.*)`$")


def convert(hex_file: pathlib.Path) -> str:
    title = hex_file.read_text().splitlines()[0]
    batches = []
    for line in hex_file.read_text().splitlines():
        if line.startswith("#") or not line.strip():
            continue
        cols = line.split()
        if cols[3] == "FIN":
            continue
        batches.append(cols)
    decoded = []
    for line in hex_file.with_suffix(".md").read_text().split("## Decoded", 1)[1].splitlines():
        if m := BATCH.match(line):
            decoded.append((m.groups(), []))
        elif (m := MESSAGE.match(line)) and decoded:
            decoded[-1][1].append(m.group(1))
    if len(decoded) != len(batches):
        raise SystemExit(f"{hex_file.name}: {len(batches)} batches but {len(decoded)} annotated")
    out = [title]
    for (t, stream, direction, length, hexdata), ((at, s2, d2, l2), lines) in zip(batches, decoded):
        if (t, stream, direction, length) != (at, s2, d2, l2) or int(length) * 2 != len(hexdata):
            raise SystemExit(f"{hex_file.name}: batch at {t} does not match its annotation")
        out.append(f"batch {t} {stream} {direction} {hexdata}")
        out.extend("  " + text for text in lines)
    return "\n".join(out) + "\n"


def main() -> None:
    source = pathlib.Path(sys.argv[1])
    for hex_file in sorted(source.glob("*.hex")):
        (HERE / hex_file.with_suffix(".trace").name).write_text(convert(hex_file))


if __name__ == "__main__":
    main()
