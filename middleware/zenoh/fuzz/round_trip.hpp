#pragma once
// Property both fuzz targets check: whatever decodes re-encodes, and decodes again to the
// same value. A violation aborts so libFuzzer records the input.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "protocol/codec.hpp"

namespace zenoh::proto::fuzz {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "round trip broken: %s\n", what);
  std::abort();
}

template <class Message>
void check_round_trip(const std::vector<Message>& decoded, Status (*decode_all)(ByteView, std::vector<Message>&)) {
  Bytes again;
  for (const Message& m : decoded)
    if (!encode(m, again).ok()) fail("a decoded message does not encode");
  std::vector<Message> second;
  if (!decode_all(again, second).ok()) fail("re-encoded bytes do not decode");
  if (second != decoded) fail("decoded values differ after a round trip");
}

}  // namespace zenoh::proto::fuzz
