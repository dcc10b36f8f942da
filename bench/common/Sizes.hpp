#pragma once
// The message sizes every DDS benchmark measures, with how many messages a
// burst and a round-trip series send at each.

#include <cstddef>

namespace qz_bench {

struct MessageSize {
  const char* label;
  std::size_t bytes;
  int burst;
  int round_trips;
};

inline constexpr MessageSize kMessageSizes[] = {
    {"16 B", 16, 50000, 2000},
    {"1 KiB", 1024, 50000, 2000},
    {"64 KiB", 65536, 5000, 500},
    {"1 MiB", 1048576, 300, 100},
};

}  // namespace qz_bench
