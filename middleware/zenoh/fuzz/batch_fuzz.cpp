// Input = bytes from a TCP stream: cut into length-prefixed batches (any length prefix,
// including zero and oversize ones) and decoded. If the input is not a valid stream it is
// also decoded as one raw batch, so the seeds (single batches) reach the decoder directly.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "protocol/stream.hpp"
#include "round_trip.hpp"

using namespace zenoh::proto;

namespace {

void decode_and_check(ByteView batch) {
  std::vector<TransportMessage> msgs;
  if (decode_batch(batch, msgs).ok()) fuzz::check_round_trip(msgs, &decode_batch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  decode_and_check(input);

  BatchReader reader(2048);  // a negotiated size below the u16 maximum
  // Feed in uneven pieces, as socket reads would deliver them.
  std::size_t pos = 0;
  std::size_t piece = 1;
  while (pos < size) {
    const std::size_t n = std::min(piece, size - pos);
    reader.append(input.subspan(pos, n));
    pos += n;
    piece = piece * 3 + 1;
    for (;;) {
      auto next = reader.next();
      if (!next.ok() || !*next) break;
      decode_and_check(**next);
    }
  }
  return 0;
}
