#pragma once
// Arrivals of a stream with no set count, a flood, in bins of a millisecond:
// how many came and the rate over the steady part of the stream, leaving out
// half a second at each end where the writers start and stop. Filled on any
// thread.

#include <cstdint>
#include <mutex>
#include <vector>

namespace qz_bench {

class FloodMeter {
 public:
  void Arrived(std::int64_t now_ns) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (delivered_ == 0) first_ns_ = now_ns;
    ++delivered_;
    last_ns_ = now_ns;
    const auto bin = static_cast<std::size_t>((now_ns - first_ns_) / kBinNs);
    if (bin < kMaxBins) {
      if (bin >= bins_.size()) bins_.resize(bin + 1);
      ++bins_[bin];
    }
  }

  long Delivered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delivered_;
  }
  // The latest arrival; 0 before the first.
  std::int64_t LastNs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_ns_;
  }

  // Messages per second between the trimmed ends; over the whole stream
  // when it lasted less than two seconds.
  double SteadyRate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t from = 0;
    std::size_t to = bins_.size();
    if (to > 4 * kTrimBins) {
      from = kTrimBins;
      to -= kTrimBins;
    }
    if (to <= from) return 0;
    long count = 0;
    for (std::size_t bin = from; bin < to; ++bin) count += bins_[bin];
    return static_cast<double>(count) / (static_cast<double>(to - from) * kBinNs / 1e9);
  }

 private:
  static constexpr std::int64_t kBinNs = 1'000'000;
  static constexpr std::size_t kTrimBins = 500;
  static constexpr std::size_t kMaxBins = 600'000;  // ten minutes

  mutable std::mutex mutex_;
  std::int64_t first_ns_ = 0;
  std::int64_t last_ns_ = 0;
  long delivered_ = 0;
  std::vector<std::uint32_t> bins_;
};

}  // namespace qz_bench
