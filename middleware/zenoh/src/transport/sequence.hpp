#pragma once
// Frame sequence numbers modulo 2^bits: which incoming SNs advance the stream.
#include <cstdint>

namespace zenoh::transport {

class SnWindow {
 public:
  SnWindow() = default;
  SnWindow(unsigned bits, std::uint64_t initial_sn) : mask_(bits >= 64 ? ~0ull : (1ull << bits) - 1) {
    last_ = (initial_sn - 1) & mask_;
  }
  bool in_range(std::uint64_t sn) const { return (sn & ~mask_) == 0; }
  /// True (and remembered) if sn is ahead of the last accepted one by less than
  /// half the range; duplicates and stale frames are refused.
  bool accept(std::uint64_t sn) {
    const std::uint64_t diff = (sn - last_) & mask_;
    if (diff == 0 || diff > (mask_ >> 1)) return false;
    last_ = sn;
    return true;
  }
  /// Whether sn directly follows the last accepted one.
  bool is_next(std::uint64_t sn) const { return sn == ((last_ + 1) & mask_); }
  std::uint64_t mask() const { return mask_; }

 private:
  std::uint64_t mask_ = 0xFFFFFFFFull;
  std::uint64_t last_ = 0;
};

}  // namespace zenoh::transport
