#!/usr/bin/env python3
"""End-to-end tests of the bridge program: the real bridge binary, the test
peer qz_peer on Zenoh and the ROS probe node, each its own process. Run inside
a loopback-only network namespace (ctest does it through scripts/in-netns).

    bridge_e2e.py --bridge BIN --peer BIN --probe BIN SCENARIO
"""

import argparse
import ctypes
import math
import os
import re
import signal
import socket
import subprocess
import sys
import threading
import time

from e2e_types import PRESENT, TYPES


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def die_with_parent():
    # A driver killed on a timeout must not leave a bridge running behind it.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Process:
    """A child whose stdout and stderr lines are collected as they come."""

    def __init__(self, argv, name, env=None, feed=False):
        self.name = name
        self.argv = argv
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     stdin=subprocess.PIPE if feed else subprocess.DEVNULL, text=True,
                                     errors="replace", env=env, preexec_fn=die_with_parent)
        self.lines = {"out": [], "err": []}
        self.changed = threading.Condition()
        self.readers = [threading.Thread(target=self._read, args=(stream, key), daemon=True)
                        for stream, key in ((self.proc.stdout, "out"), (self.proc.stderr, "err"))]
        for reader in self.readers:
            reader.start()

    def _read(self, stream, key):
        for line in stream:
            with self.changed:
                self.lines[key].append(line.rstrip("\n"))
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    def find(self, pattern, stream=None):
        regex = re.compile(pattern)
        with self.changed:
            for key in ([stream] if stream else ["out", "err"]):
                for line in self.lines[key]:
                    if regex.search(line):
                        return line
        return None

    def _wait(self, found, failure, timeout):
        """Waits until found() gives something other than None, and returns that."""
        deadline = time.monotonic() + timeout
        while True:
            result = found()
            if result is not None:
                return result
            remaining = deadline - time.monotonic()
            if remaining <= 0 or (self.proc.poll() is not None and all(not r.is_alive() for r in self.readers)):
                raise Failure(f"{self.name}: {failure}\n{self.dump()}")
            with self.changed:
                self.changed.wait(min(remaining, 0.2))

    def wait_line(self, pattern, timeout=20.0, stream=None):
        return self._wait(lambda: self.find(pattern, stream), f"no line matching {pattern!r}", timeout)

    def wait_until(self, condition, what, timeout=20.0):
        """Waits until condition(stdout lines) holds."""
        self._wait(lambda: True if condition(self.out()) else None, f"{what} did not come", timeout)

    def send_line(self, line):
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            self.wait_exit(5)
            raise Failure(f"{self.name} left (exit {self.proc.returncode}) before {line!r}\n{self.dump()}")

    def wait_exit(self, timeout=20.0):
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Failure(f"{self.name} did not exit within {timeout}s\n{self.dump()}")
        for reader in self.readers:
            reader.join(5)
        return code

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def out(self):
        with self.changed:
            return list(self.lines["out"])

    def dump(self):
        with self.changed:
            return (f"--- {self.name} stdout:\n" + "\n".join(self.lines["out"]) +
                    f"\n--- {self.name} stderr:\n" + "\n".join(self.lines["err"]))


class Harness:
    def __init__(self, args):
        self.args = args
        self.children = []
        self.relays = []

    def start_bridge(self, extra=(), wait=True, env=None):
        bridge = Process([self.args.bridge, *extra], "bridge", env)
        self.children.append(bridge)
        if wait:
            bridge.wait_line(r"Bridge started\. Press Ctrl\+C to stop\.")
        return bridge

    def peer(self, *words, timeout=30.0):
        """Runs qz_peer to its end; returns (exit status, stdout lines)."""
        proc = Process([self.args.peer, "--timeout", "5", *words], "qz_peer " + " ".join(words))
        code = proc.wait_exit(timeout)
        return code, proc.out(), proc

    def peer_background(self, *words, feed=False):
        proc = Process([self.args.peer, *words], "qz_peer " + " ".join(words), feed=feed)
        self.children.append(proc)
        return proc

    def probe(self, *words, feed=False):
        proc = Process([self.args.probe, *words], "qz_ros_probe " + " ".join(words), feed=feed)
        self.children.append(proc)
        return proc

    def control(self, *words, expect_status=None, expect_result=None, expect_error=None,
                expect_request=None):
        code, out, proc = self.peer(*words)
        check(out, f"no reply printed\n{proc.dump()}")
        line = "\n".join(out)  # ROS's error texts span several lines
        match = re.match(r'request_id: (\d+) status: (\w+) result_id: (\d+) error_message: "(.*)"$', line, re.S)
        check(match, f"unexpected reply line {line!r}\n{proc.dump()}")
        request_id, status, result_id, error = int(match[1]), match[2], int(match[3]), match[4]
        if expect_status is not None:
            check(status == expect_status, f"{words}: status {status}, wanted {expect_status} ({error})")
        if expect_result is not None:
            check(result_id == expect_result, f"{words}: result_id {result_id}, wanted {expect_result}")
        if expect_error is not None:
            check(re.search(expect_error, error), f"{words}: error {error!r}, wanted {expect_error!r}")
        if expect_request is not None:
            check(request_id == expect_request, f"{words}: request_id {request_id}, wanted {expect_request}")
        check(code == (0 if status == "CONTROL_STATUS_SUCCESS" else 3), f"{words}: exit status {code}")
        return result_id

    def error_reply(self, *words, expect):
        code, out, proc = self.peer(*words)
        check(code == 4 and out and out[-1] == "error reply: " + expect,
              f"{words}: wanted error reply {expect!r}, got exit {code}\n{proc.dump()}")

    def cleanup(self):
        for child in self.children:
            child.kill()
        for relay in self.relays:
            relay.close()


# --- value comparison -------------------------------------------------------

def parse_scalar(text):
    if text.startswith('"') and text.endswith('"'):
        return text[1:-1]
    if text in ("true", "false"):
        return text == "true"
    if text == "-0":
        return -0.0
    try:
        return int(text)
    except ValueError:
        return float(text)


def parse_ros_line(line):
    """path=value pairs of the probe's output into a dict."""
    fields = {}
    if line == "{}":
        return fields
    for token in line.split(" "):
        path, _, value = token.partition("=")
        if value.startswith("["):
            inner = value[1:-1]
            fields[path] = [parse_scalar(item) for item in inner.split(",")] if inner else []
        else:
            fields[path] = parse_scalar(value)
    return fields


def parse_proto_line(line):
    """Single-line protobuf text format into path -> value (lists for repeated,
    PRESENT for every sub-message seen)."""
    fields = {}
    if line == "{}":
        return fields
    tokens = re.findall(r'"(?:[^"\\]|\\.)*"|[{}]|[^\s{}]+', line)
    stack = []
    i = 0
    while i < len(tokens):
        token = tokens[i]
        if token == "}":
            stack.pop()
            i += 1
            continue
        name = token.rstrip(":")
        path = ".".join(stack + [name])
        if i + 1 < len(tokens) and tokens[i + 1] == "{":
            fields[path] = PRESENT
            stack.append(name)
            i += 2
            continue
        value = parse_scalar(tokens[i + 1])
        if path in fields:
            previous = fields[path]
            fields[path] = (previous if isinstance(previous, list) else [previous]) + [value]
        else:
            fields[path] = value
        i += 2
    return fields


def same_value(got, want):
    if isinstance(want, list):
        if not isinstance(got, list):
            got = [got]
        return len(got) == len(want) and all(same_value(g, w) for g, w in zip(got, want))
    if isinstance(want, float) and math.isnan(want):
        return isinstance(got, float) and math.isnan(got)
    if isinstance(want, bool) or isinstance(want, str):
        return got == want
    if isinstance(want, (int, float)):
        if not isinstance(got, (int, float)) or isinstance(got, bool):
            return False
        if isinstance(got, int) and isinstance(want, int):
            return got == want
        return float(got) == float(want) and math.copysign(1, float(got)) == math.copysign(1, float(want))
    return got == want


def proto_default(want):
    if isinstance(want, list):
        return []
    if isinstance(want, bool):
        return False
    if isinstance(want, str):
        return ""
    return 0


def compare(fields, expected, what, line, wire=False):
    problems = []
    for path, want in expected.items():
        if want is PRESENT:
            if fields.get(path) is not PRESENT:
                problems.append(f"{path}: sub-message missing on the wire")
            continue
        if path not in fields and not wire:
            problems.append(f"{path}: missing")
            continue
        got = fields.get(path, proto_default(want))
        if not same_value(got, want):
            problems.append(f"{path}: got {got!r}, wanted {want!r}")
    check(not problems, f"{what}: " + "; ".join(problems) + f"\n  line: {line}")


def check_stamp_is_now(fields, what, line):
    sec = fields.get("header.stamp.sec")
    check(sec is not None and abs(sec - time.time()) < 300,
          f"{what}: header.stamp.sec {sec} is not the bridge's current time\n  line: {line}")


# --- scenarios --------------------------------------------------------------

def scenario_lifecycle(h):
    bridge = h.start_bridge()
    # Standard output and standard error are read by separate threads: the
    # last stdout line may still be on its way when stderr says it started.
    bridge.wait_line(r"^\[bridge\] Creating ROS node\.\.\.$", stream="out")
    expected_order = [
        ("out", r"^\[bridge\] Initializing ROS\.\.\.$"),
        ("out", r"^\[bridge\] Creating ROS node\.\.\.$"),
        ("err", r"RE ZOD2 Izoror node started$"),
        ("err", r"Starting RE ZOD2 Izoror\.\.\.$"),
        ("err", r"Registering type adapters\.\.\.$"),
        ("err", r"Opening Zenoh session\.\.\.$"),
        ("err", r"Bridge ID: [0-9a-f-]{36}$"),
        ("err", r"Starting bridge\.\.\.$"),
        ("err", r"Bridge started\. Press Ctrl\+C to stop\.$"),
    ]
    position = {"out": 0, "err": 0}
    for stream, pattern in expected_order:
        lines = bridge.lines[stream]
        index = next((i for i in range(position[stream], len(lines)) if re.search(pattern, lines[i])), None)
        check(index is not None, f"start-up line {pattern!r} missing or out of order\n{bridge.dump()}")
        position[stream] = index + 1
    bridge_id = re.search(r"Bridge ID: ([0-9a-f-]{36})$", bridge.find(r"Bridge ID: ", "err"))[1]
    check(re.fullmatch(r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}", bridge_id),
          f"bridge id {bridge_id} is not a version-4 UUID")

    code, out, proc = h.peer("info")
    check(code == 0, f"info failed\n{proc.dump()}")
    info = dict(line.split(": ", 1) for line in out)
    check(info == {"bridge_id": bridge_id, "bridge_version": "0.1.0", "protocol_version": "1.0",
                   "reply_bytes": "47"}, f"info reply {info}")

    code, out, proc = h.peer("shutdown")
    check(code == 0 and out == ["ok"], f"shutdown reply {out}\n{proc.dump()}")
    status = bridge.wait_exit(30)
    check(status == 0, f"bridge exit status {status} after shutdown\n{bridge.dump()}")
    check(bridge.find(r"^Shutdown received, stopping ROS2\.\.\.$", "out"), "shutdown line missing")
    check(bridge.find(r"Shutting down\.\.\.$", "err"), "'Shutting down...' missing")
    # The session's lines end in a bare line feed: a pipe sees them once the process exits.
    for line in (r"^\[ZenohSession\] Started \(peer mode\)$", r"^\[ZenohSession\] Info query received from peer$",
                 r"^\[ZenohSession\] Stopped$"):
        check(bridge.find(line, "out"), f"{line!r} missing\n{bridge.dump()}")

    # A second start is a new identity.
    second = h.start_bridge()
    second_id = re.search(r"Bridge ID: ([0-9a-f-]{36})$", second.find(r"Bridge ID: ", "err"))[1]
    check(second_id != bridge_id, "two starts gave the same bridge id")
    # As in the signals scenario: signal the bridge once it serves, not while
    # it is still between start-up and its executor.
    code, _, proc = h.peer("info")
    check(code == 0, f"second bridge did not answer\n{proc.dump()}")
    time.sleep(0.5)
    second.proc.send_signal(signal.SIGINT)
    check(second.wait_exit(30) == 0, "second bridge did not stop cleanly")


def scenario_signals(h):
    for sig in (signal.SIGINT, signal.SIGTERM):
        bridge = h.start_bridge()
        # "Bridge started" is printed just before the executor is built; a
        # signal that lands in between shuts ROS down first, and the executor
        # then refuses the shut-down context (exit status 1, as rclcpp does).
        # This scenario is about a running bridge: let it reach its spin.
        code, _, proc = h.peer("info")
        check(code == 0, f"bridge did not answer before {sig.name}\n{proc.dump()}")
        time.sleep(0.5)
        bridge.proc.send_signal(sig)
        status = bridge.wait_exit(30)
        check(status == 0, f"exit status {status} after {sig.name}\n{bridge.dump()}")
        check(bridge.find(r"Shutting down\.\.\.$", "err"), f"no 'Shutting down...' after {sig.name}")
        check(not bridge.find(r"Shutdown received"), f"shutdown-request line after {sig.name}")
        check(bridge.find(r"^\[ZenohSession\] Stopped$", "out"), f"session not stopped after {sig.name}")


def scenario_second_bridge(h):
    first = h.start_bridge()
    second = h.start_bridge(wait=False)
    status = second.wait_exit(30)
    check(status == 1, f"second bridge exit status {status}\n{second.dump()}")
    check(second.find(r"^\[ZenohSession\] Failed to start: ", "err"), f"no start failure line\n{second.dump()}")
    check(second.find(r"Failed to start Zenoh session$", "err"), f"no error log line\n{second.dump()}")
    check(not second.find(r"Bridge started"), "second bridge claims to have started")
    # The first one is unharmed.
    code, _, proc = h.peer("info")
    check(code == 0, f"first bridge stopped answering\n{proc.dump()}")
    first.proc.send_signal(signal.SIGTERM)
    check(first.wait_exit(30) == 0, "first bridge did not stop cleanly")


def scenario_bad_arguments(h):
    for extra in (["--ros-args", "--no-such-flag"], ["--ros-args", "-r", "not_a_remap"]):
        bridge = h.start_bridge(extra, wait=False)
        status = bridge.wait_exit(30)
        check(status == 1, f"{extra}: exit status {status}\n{bridge.dump()}")
        check(bridge.out() == ["[bridge] Initializing ROS..."], f"{extra}: stdout {bridge.out()}")
        check(bridge.find(r"^Exception: .+", "err"), f"{extra}: no 'Exception: ' line\n{bridge.dump()}")


def scenario_control_replies(h):
    h.start_bridge()
    for kind in ("publisher", "subscriber"):
        h.control(f"create-{kind}", "/t", "foo_msgs/msg/Bar", "--request-id", "11",
                  expect_status="CONTROL_STATUS_INVALID_MSG_TYPE", expect_result=0,
                  expect_error=r"^unsupported type: foo_msgs/msg/Bar$", expect_request=11)
        h.control(f"create-{kind}", "/t", "std_msgs/msg/string",
                  expect_status="CONTROL_STATUS_INVALID_MSG_TYPE", expect_error="^unsupported type: std_msgs/msg/string$")
        h.control(f"remove-{kind}", "99", "--request-id", "12", expect_status="CONTROL_STATUS_NOT_FOUND",
                  expect_result=0, expect_error=f"^unknown {kind} id$", expect_request=12)

    # The unknown types used no id: the first good creates still get 0.
    pub = h.control("create-publisher", "/chatter", "std_msgs/msg/String", "--request-id", "21",
                    expect_status="CONTROL_STATUS_SUCCESS", expect_result=0, expect_request=21)
    sub = h.control("create-subscriber", "/chatter", "std_msgs/msg/String",
                    expect_status="CONTROL_STATUS_SUCCESS", expect_result=0)
    # A topic ROS refuses: internal error with ROS's text; the id is used up.
    h.control("create-publisher", "a//b", "std_msgs/msg/String",
              expect_status="CONTROL_STATUS_INTERNAL_ERROR", expect_result=0, expect_error=r"[Tt]opic name")
    h.control("create-publisher", "/other", "std_msgs/msg/Int32",
              expect_status="CONTROL_STATUS_SUCCESS", expect_result=2)

    # A create with an empty topic is still a create: ROS refuses the name, and
    # channel 0 of either endpoint stays (both are removed below).
    empty_topic_create = "08 05 1a 13 " + b"std_msgs/msg/String".hex(" ")
    for kind in ("publisher", "subscriber"):
        h.control("request-raw", kind, empty_topic_create, expect_status="CONTROL_STATUS_INTERNAL_ERROR",
                  expect_result=0, expect_error=r"topic name must not be empty", expect_request=5)

    # Malformed requests never remove a live channel.
    h.error_reply("request-raw", "publisher", "-", expect="missing payload")
    h.error_reply("request-raw", "publisher", "08", expect="malformed request")
    h.error_reply("request-raw", "subscriber", "12 01 ff", expect="malformed request")  # topic not UTF-8
    # An empty payload is a remove of id 0 with request id 0 (kept as the protocol has it):
    # subscriber 0 goes, and the reply says so.
    h.control("request-raw", "subscriber", "", expect_status="CONTROL_STATUS_SUCCESS", expect_result=0,
              expect_request=0)

    h.control("remove-publisher", str(pub), "--request-id", "31", expect_status="CONTROL_STATUS_SUCCESS",
              expect_result=pub, expect_request=31)
    h.control("remove-publisher", str(pub), expect_status="CONTROL_STATUS_NOT_FOUND",
              expect_error="^unknown publisher id$")
    h.control("remove-subscriber", str(sub), expect_status="CONTROL_STATUS_NOT_FOUND",
              expect_error="^unknown subscriber id$")
    # A publisher id means nothing on the subscriber side.
    h.control("remove-subscriber", "2", expect_status="CONTROL_STATUS_NOT_FOUND")
    h.control("remove-publisher", "2", expect_status="CONTROL_STATUS_SUCCESS", expect_result=2)


def zenoh_to_ros(h, name, case, topic):
    h.control("create-publisher", topic, name, expect_status="CONTROL_STATUS_SUCCESS")
    probe = h.probe("echo", topic, name, "--count", "1", "--timeout", "30")
    probe.wait_line(r"^ready$")
    putter = h.peer_background("--timeout", "5", "--count", "300", "--interval-ms", "100",
                               "put", topic, name, case["put"])
    status = probe.wait_exit(40)
    putter.kill()
    check(status == 0, f"{name}: nothing reached ROS\n{probe.dump()}\n{putter.dump()}")
    line = probe.out()[-1]
    fields = parse_ros_line(line)
    compare(fields, case["ros"], f"{name} Zenoh->ROS", line)
    if "header.stamp.sec" in fields:
        check_stamp_is_now(fields, f"{name} Zenoh->ROS", line)


def ros_to_zenoh(h, name, case, topic):
    h.control("create-subscriber", topic, name, expect_status="CONTROL_STATUS_SUCCESS")
    listener = h.peer_background("--timeout", "30", "--count", "1", "listen", topic, name)
    listener.wait_line(r"^listening on ")
    publisher = h.probe("publish", topic, name, *case["publish"], "--count", "300",
                        "--interval-ms", "100", "--wait-subscriber", "--timeout", "30")
    status = listener.wait_exit(40)
    publisher.kill()
    check(status == 0, f"{name}: nothing reached Zenoh\n{listener.dump()}\n{publisher.dump()}")
    line = listener.out()[-1]
    compare(parse_proto_line(line), case["wire"], f"{name} ROS->Zenoh", line, wire=True)


def scenario_types(h, direction):
    h.start_bridge()
    selected = [t for t in TYPES if h.args.only is None or h.args.only in t[0]]
    for index, (name, case) in enumerate(selected):
        topic = f"/{direction}_{index}"
        (zenoh_to_ros if direction == "z2r" else ros_to_zenoh)(h, name, case, topic)
        print(f"ok {direction} {name}", flush=True)


def scenario_malformed_burst(h):
    bridge = h.start_bridge()
    name, topic = "std_msgs/msg/String", "/burst"
    channel = h.control("create-publisher", topic, name, expect_status="CONTROL_STATUS_SUCCESS")
    probe = h.probe("echo", topic, name, "--count", "1", "--timeout", "30")
    probe.wait_line(r"^ready$")
    # A key without its value, a truncated length, and bad UTF-8 in `value`.
    for raw in ("08", "0a 05 61", "0a 01 ff"):
        code, _, proc = h.peer("--count", "40", "--interval-ms", "0", "put-raw", topic, raw)
        check(code == 0, f"put-raw failed\n{proc.dump()}")
    bridge.wait_line(rf"^\[Bridge\] protobuf parse error on publisher \[{channel}\]$", stream="err")
    putter = h.peer_background("--count", "300", "--interval-ms", "100", "put", topic, name, 'value: "still_alive"')
    status = probe.wait_exit(40)
    putter.kill()
    check(status == 0, f"channel dead after malformed samples\n{probe.dump()}")
    check(probe.out()[-1] == 'data="still_alive"', f"got {probe.out()[-1]!r}")
    check(bridge.proc.poll() is None, "bridge died")


def expect_delivery_to_ros(h, topic, name, text, want_line):
    probe = h.probe("echo", topic, name, "--count", "1", "--timeout", "30")
    probe.wait_line(r"^ready$")
    putter = h.peer_background("--count", "300", "--interval-ms", "100", "put", topic, name, text)
    status = probe.wait_exit(40)
    putter.kill()
    check(status == 0 and probe.out()[-1] == want_line, f"{topic}: nothing reached ROS\n{probe.dump()}")


def expect_delivery_to_zenoh(h, topic, name, values, want_line):
    listener = h.peer_background("--timeout", "30", "--count", "1", "listen", topic, name)
    listener.wait_line(r"^listening on ")
    publisher = h.probe("publish", topic, name, *values, "--count", "300", "--interval-ms", "100",
                        "--wait-subscriber", "--timeout", "30")
    status = listener.wait_exit(40)
    publisher.kill()
    check(status == 0 and listener.out()[-1] == want_line, f"{topic}: nothing reached Zenoh\n{listener.dump()}")


def scenario_shared_keys(h):
    """Channels of one direction on one topic share the key's Zenoh declaration:
    removing one, or a failed create on the key, must not stop the others."""
    h.start_bridge()
    name = "std_msgs/msg/String"
    first = h.control("create-publisher", "/shared_in", name, expect_status="CONTROL_STATUS_SUCCESS")
    h.control("create-publisher", "/shared_in", name, expect_status="CONTROL_STATUS_SUCCESS")
    h.control("remove-publisher", str(first), expect_status="CONTROL_STATUS_SUCCESS")
    expect_delivery_to_ros(h, "/shared_in", name, 'value: "second_channel"', 'data="second_channel"')

    first = h.control("create-subscriber", "/shared_out", name, expect_status="CONTROL_STATUS_SUCCESS")
    h.control("create-subscriber", "/shared_out", name, expect_status="CONTROL_STATUS_SUCCESS")
    h.control("remove-subscriber", str(first), expect_status="CONTROL_STATUS_SUCCESS")
    expect_delivery_to_zenoh(h, "/shared_out", name, ["data=still_out"], 'value: "still_out"')

    # Another type on the same topic: whether ROS takes it or not, the live
    # channel on the key keeps its Zenoh publisher.
    code, out, _ = h.peer("create-subscriber", "/shared_out", "std_msgs/msg/Int32")
    if code == 0:
        other = int(re.search(r"result_id: (\d+)", out[-1])[1])
        h.control("remove-subscriber", str(other), expect_status="CONTROL_STATUS_SUCCESS")
    expect_delivery_to_zenoh(h, "/shared_out", name, ["data=after_failed_create"], 'value: "after_failed_create"')


def scenario_both_directions(h):
    """A publisher channel and a subscriber channel on one topic share the data
    key: what the bridge puts on Zenoh for the peer must not come back into ROS
    through its own subscriber on that key and circle between the two."""
    h.start_bridge()
    name, topic = "std_msgs/msg/String", "/both_ways"
    h.control("create-publisher", topic, name, expect_status="CONTROL_STATUS_SUCCESS")
    h.control("create-subscriber", topic, name, expect_status="CONTROL_STATUS_SUCCESS")
    probe = h.probe("echo", topic, name, "--count", "100000", "--timeout", "120")
    probe.wait_line(r"^ready$")
    warm = h.peer_background("--count", "300", "--interval-ms", "100", "put", topic, name, 'value: "warm"')
    probe.wait_line(r'^data="warm"$', timeout=40)
    warm.kill()
    warm.wait_exit(10)
    time.sleep(1.0)
    code, _, proc = h.peer("--count", "5", "--interval-ms", "50", "put", topic, name, 'value: "counted"')
    check(code == 0, f"put failed\n{proc.dump()}")
    time.sleep(2.0)
    settled = len(probe.out())
    time.sleep(2.0)
    lines = probe.out()
    counted = sum(1 for line in lines if line == 'data="counted"')
    check(len(lines) == settled, f"messages keep circulating: {settled} then {len(lines)} lines")
    check(counted == 5, f"ROS got {counted} copies of 5 puts")


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure(f"no VmRSS for process {pid}")


def scenario_subscriber_bursts(h):
    """One ROS->Zenoh channel at the default QoS (RELIABLE, VOLATILE, depth 10)
    outlives five bursts, each from a fresh RELIABLE KEEP_ALL writer. A reader
    that leaks history slots stalls for good after a few such writers: the
    writer's wait for acknowledgements never returns and nothing more reaches
    Zenoh. Every writer must finish, the channel must still carry a fresh
    writer's message after every burst, and the bridge's memory must not grow
    with the bursts."""
    count = 50000
    env = None
    if h.args.sanitized:
        # AddressSanitizer keeps freed memory in a quarantine (256 MiB by
        # default), which reads as growth; a small one keeps the bound honest.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=8"
    bridge = h.start_bridge(env=env)
    name, topic = "std_msgs/msg/String", "/bursts"
    h.control("create-subscriber", topic, name, expect_status="CONTROL_STATUS_SUCCESS")
    listener = h.peer_background("--timeout", "900", "--count", "1000000000", "listen", topic, name)
    listener.wait_line(r"^listening on ")
    rss = []
    for burst in range(5):
        data = f"burst_{burst}_0123456"[:16]  # 16 bytes
        writer = h.probe("publish", topic, name, f"data={data}", "--count", str(count),
                         "--interval-ms", "0", "--keep-all", "--wait-subscriber",
                         "--wait-acked", "10", "--timeout", "120")
        status = writer.wait_exit(180)
        check(status == 0 and writer.find(r"^acked$"),
              f"burst {burst}: the writer did not finish (exit {status})\n{writer.dump()}")
        listener.wait_line(rf'^value: "{data}"$', timeout=30)
        marker = f"after_burst_{burst}"
        after = h.probe("publish", topic, name, f"data={marker}", "--count", "300",
                        "--interval-ms", "100", "--wait-subscriber", "--timeout", "40")
        listener.wait_line(rf'^value: "{marker}"$', timeout=40)
        after.kill()
        rss.append(rss_kib(bridge.proc.pid))
        print(f"burst {burst}: {count} written and acknowledged; bridge RSS {rss[-1]} KiB", flush=True)
    # The first two bursts size the bridge's pools, caches and the sanitizer's
    # quarantine; the later ones reuse them.
    growth = max(rss[2:]) - rss[1]
    check(growth < 16 * 1024, f"the bridge grew by {growth} KiB over bursts 3 to 5: {rss}")
    check(bridge.proc.poll() is None, "bridge died")


class BatchBoundRelay:
    """A TCP relay between a Zenoh client and the bridge that reads both
    streams as Zenoh's other implementations do: a 2-byte little-endian
    length, then a batch body, the two together within the agreed batch size
    (zenoh-pico reads them into one buffer of exactly that size). It passes
    everything on and keeps each batch that breaks the bound."""

    def __init__(self, port, bridge_port, batch_size):
        self.bridge_port = bridge_port
        self.batch_size = batch_size
        self.lock = threading.Lock()
        self.oversized = []  # (direction, body length)
        self.server = socket.create_server(("127.0.0.1", port))
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            bridge = socket.create_connection(("127.0.0.1", self.bridge_port))
            for source, sink, direction in ((client, bridge, "client->bridge"), (bridge, client, "bridge->client")):
                threading.Thread(target=self._pump, args=(source, sink, direction), daemon=True).start()

    def _pump(self, source, sink, direction):
        pending = b""
        try:
            while True:
                data = source.recv(1 << 20)
                if not data:
                    break
                sink.sendall(data)
                pending += data
                at = 0
                while len(pending) - at >= 2:
                    length = pending[at] | pending[at + 1] << 8
                    if 2 + length > self.batch_size:
                        with self.lock:
                            self.oversized.append((direction, length))
                    if len(pending) - at < 2 + length:
                        break
                    at += 2 + length
                pending = pending[at:]
        except OSError:
            pass
        finally:
            for end in (source, sink):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def check_bound(self, what):
        with self.lock:
            oversized = list(self.oversized)
        check(not oversized, f"{what}: batches longer than {self.batch_size} B with their length: "
              f"{len(oversized)}, the first {oversized[:5]} (direction, body length)")

    def close(self):
        self.server.close()


# Sizes of std_msgs/String for the large-message scenarios: (bytes, messages,
# milliseconds between them). The Zenoh client proposes 2048-byte batches, so
# every size travels in fragments; 16 MiB is more than the Zenoh send queue's
# cap. The pauses keep every queue on the way short.
LARGE_MESSAGES = [
    (3000, 20, 20),
    (64 << 10, 20, 20),
    (1 << 20, 5, 200),
    (16 << 20, 2, 3000),
]
CLIENT_BATCH_SIZE = 2048
RELAY_PORT = 7449


def scenario_large_messages(h, direction):
    """Each size through a reliable depth-1000 channel, after a warm-up that
    shows the path matched end to end: every numbered string must arrive, in
    order, whole. The client on Zenoh reaches the bridge through a relay that
    holds both streams to the agreed batch size."""
    h.start_bridge()
    relay = BatchBoundRelay(RELAY_PORT, 7447, CLIENT_BATCH_SIZE)
    h.relays.append(relay)
    client = ("--connect", f"tcp/127.0.0.1:{RELAY_PORT}", "--batch-size", str(CLIENT_BATCH_SIZE))
    topic = f"/large_{direction}"
    kind = "publisher" if direction == "z2r" else "subscriber"
    h.control(f"create-{kind}", topic, "std_msgs/msg/String", "--reliability", "reliable", "--depth", "1000",
              expect_status="CONTROL_STATUS_SUCCESS")
    total = str(sum(count for _, count, _ in LARGE_MESSAGES))
    if direction == "z2r":
        receiver = h.probe("echo-numbered", topic, "--count", total, "--timeout", "280")
        receiver.wait_line(r"^ready$")
    else:
        receiver = h.peer_background(*client, "--timeout", "280", "--count", total, "listen-numbered", topic)
        receiver.wait_line(r"^listening on ")
    for size, count, interval_ms in LARGE_MESSAGES:
        began = time.monotonic()
        since = len(receiver.out())
        pacing = ("--count", str(count), "--interval-ms", str(interval_ms), "--warm-up")
        if direction == "z2r":
            writer = h.peer_background(*client, *pacing, "--timeout", "120", "put-numbered", topic, str(size),
                                       feed=True)
        else:
            writer = h.probe("publish-numbered", topic, str(size), *pacing, "--wait-subscriber", "--timeout", "120",
                             feed=True)
        receiver.wait_until(lambda out: "warm-up" in out[since:], f"a warm-up before {size} B", timeout=60)
        writer.send_line("start")
        receiver.wait_until(lambda out: sum(line != "warm-up" for line in out[since:]) >= count,
                            f"{count} strings of {size} B\n{writer.dump()}", timeout=90)
        writer.send_line("stop")
        status = writer.wait_exit(30)
        check(status == 0, f"the writer of {size} B failed (exit {status})\n{writer.dump()}")
        lines = receiver.out()[since:]
        first = next(i for i, line in enumerate(lines) if line != "warm-up")
        want = [f"numbered {i} {size} ok" for i in range(count)]
        check(lines[first:] == want, f"{size} B: got {lines[first:]}, wanted {want}")
        relay.check_bound(f"{size} B")
        print(f"ok {direction} {count} x {size} B in {time.monotonic() - began:.1f} s", flush=True)
    check(receiver.wait_exit(30) == 0, f"the receiver did not finish\n{receiver.dump()}")
    check(h.children[0].proc.poll() is None, "bridge died")


SCENARIOS = {
    "both_directions": scenario_both_directions,
    "shared_keys": scenario_shared_keys,
    "lifecycle": scenario_lifecycle,
    "signals": scenario_signals,
    "second_bridge": scenario_second_bridge,
    "bad_arguments": scenario_bad_arguments,
    "control_replies": scenario_control_replies,
    "malformed_burst": scenario_malformed_burst,
    "subscriber_bursts": scenario_subscriber_bursts,
    "types_zenoh_to_ros": lambda h: scenario_types(h, "z2r"),
    "types_ros_to_zenoh": lambda h: scenario_types(h, "r2z"),
    "large_messages_zenoh_to_ros": lambda h: scenario_large_messages(h, "z2r"),
    "large_messages_ros_to_zenoh": lambda h: scenario_large_messages(h, "r2z"),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bridge", required=True)
    parser.add_argument("--peer", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--only", help="types scenarios: only type names containing this")
    parser.add_argument("--sanitized", action="store_true", help="the binaries run under sanitizers")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    harness = Harness(args)
    try:
        SCENARIOS[args.scenario](harness)
    except Failure as failure:
        print(f"FAIL {args.scenario}: {failure}", file=sys.stderr)
        for child in harness.children:
            if child.name == "bridge":
                print(child.dump(), file=sys.stderr)
        return 1
    finally:
        harness.cleanup()
    print(f"PASS {args.scenario}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
