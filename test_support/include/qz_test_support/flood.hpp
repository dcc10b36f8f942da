// Checks what a flood of one log line wrote: the bounded-log contract seen
// from the outside, for any layer's line on any channel.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace qz_test_support {

struct Flood {
  int sent = 0;         // how many times the line was caused
  std::string line;     // the line, exactly as written
  std::string summary;  // the summary line, "{}" standing for the count left out
  int per_second = 5;   // how many copies of the line a second may pass
};

// Causes the line `flood.sent` times; returns how long that took.
std::chrono::steady_clock::duration send_flood(const Flood& flood,
                                               const std::function<void()>& cause);

// `written` must be copies of the line (one at least, at most `per_second`
// for each second begun while the flood lasted), then, when some were left
// out, the summary with their count. Returns what is wrong, empty when
// nothing is.
std::string check_flood(std::string_view written, const Flood& flood,
                        std::chrono::steady_clock::duration lasted);

}  // namespace qz_test_support
