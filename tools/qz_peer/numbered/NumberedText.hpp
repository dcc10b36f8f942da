#pragma once
// Numbered strings for the large-message checks, written by qz_peer and the
// ROS probe alike: ten digits of sequence number and a colon, then filler
// whose every byte depends on its position and the number, so that a lost,
// repeated or misplaced piece of a message shows. Writers first send warm-up
// strings, kWarmUpInterval apart, until told to start (a line on standard
// input): a reader that saw one is matched, and nothing numbered is sent
// before that. After the numbered strings they stay until told to stop (a
// second line), so that leaving cannot cut off what is still on its way.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace qz_numbered {

inline constexpr std::string_view kWarmUp = "warm-up";
inline constexpr std::chrono::milliseconds kWarmUpInterval{100};
inline constexpr std::size_t kHeader = 11;  // "0000000042:"

inline char FillerAt(std::uint64_t seq, std::size_t offset) {
  const std::uint64_t mixed =
      (static_cast<std::uint64_t>(offset) ^ (seq << 40)) * 0x9E3779B97F4A7C15ull;
  return static_cast<char>('a' + (mixed >> 58) % 26);
}

// Message `seq` of `size` bytes (at least kHeader).
inline std::string Make(std::uint64_t seq, std::size_t size) {
  std::string text(size < kHeader ? kHeader : size, '\0');
  char header[kHeader + 1];
  std::snprintf(header, sizeof header,
                "%010llu:", static_cast<unsigned long long>(seq % 10000000000ull));
  text.replace(0, kHeader, header, kHeader);
  for (std::size_t i = kHeader; i < text.size(); ++i) text[i] = FillerAt(seq, i);
  return text;
}

// One line about a received string: "warm-up", "numbered SEQ SIZE ok",
// "numbered SEQ SIZE bad at OFFSET" or "unnumbered SIZE".
inline std::string Describe(std::string_view text) {
  if (text == kWarmUp) return std::string(kWarmUp);
  const std::string size = std::to_string(text.size());
  if (text.size() < kHeader || text[kHeader - 1] != ':') return "unnumbered " + size;
  std::uint64_t seq = 0;
  for (std::size_t i = 0; i + 1 < kHeader; ++i) {
    if (text[i] < '0' || text[i] > '9') return "unnumbered " + size;
    seq = seq * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  const std::string head = "numbered " + std::to_string(seq) + " " + size;
  for (std::size_t i = kHeader; i < text.size(); ++i) {
    if (text[i] != FillerAt(seq, i)) return head + " bad at " + std::to_string(i);
  }
  return head + " ok";
}

// Lines on standard input: a writer's start and stop signals. The end of the
// input counts as every line.
class InputSignals {
 public:
  // True once `count` lines came or the input ended; waits up to `wait` for it.
  bool Received(int count, std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (lines_ < count && !ended_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd input{0, POLLIN, 0};
      if (::poll(&input, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0) <= 0)
        return false;
      char bytes[256];
      const ssize_t n = ::read(0, bytes, sizeof bytes);
      if (n <= 0) ended_ = true;
      for (ssize_t i = 0; i < n; ++i) lines_ += bytes[i] == '\n' ? 1 : 0;
    }
    return true;
  }

 private:
  int lines_ = 0;
  bool ended_ = false;
};

}  // namespace qz_numbered
