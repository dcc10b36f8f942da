#pragma once
// What a Zenoh receiver of the benchmark saw: which sequence numbers of the
// current burst arrived, when the last one came, and the latest arrival for
// round trips. Filled on Zenoh threads, read by the driver.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qz_bench {

using Clock = std::chrono::steady_clock;

inline std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

class Arrivals {
 public:
  // Starts a burst of `count` messages numbered 0 .. count-1.
  void Reset(std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.assign(count, false);
    delivered_ = 0;
    last_ns_ = 0;
    latest_ = -1;
  }

  void Arrived(std::int64_t seq) {
    const std::int64_t now = NowNs();
    std::lock_guard<std::mutex> lock(mutex_);
    if (seq >= 0 && static_cast<std::size_t>(seq) < seen_.size() &&
        !seen_[static_cast<std::size_t>(seq)]) {
      seen_[static_cast<std::size_t>(seq)] = true;
      ++delivered_;
    }
    last_ns_ = now;
    latest_ = seq;
    changed_.notify_all();
  }

  // Waits until the whole burst is in or nothing came for `idle`.
  void WaitIdle(std::chrono::milliseconds idle) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (delivered_ < seen_.size()) {
      const std::size_t before = delivered_;
      const std::int64_t last = last_ns_;
      changed_.wait_for(lock, idle, [&] { return delivered_ == seen_.size(); });
      if (delivered_ == before && last_ns_ == last) break;
    }
  }

  // The arrival time of `seq` as the latest arrival, or 0 when it is not in
  // by `deadline`.
  std::int64_t WaitFor(std::int64_t seq, Clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_until(lock, deadline, [&] { return latest_ == seq; }) ? last_ns_ : 0;
  }

  std::size_t Delivered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return delivered_;
  }
  std::int64_t LastNs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_ns_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> seen_;
  std::size_t delivered_ = 0;
  std::int64_t last_ns_ = 0;
  std::int64_t latest_ = -1;
};

}  // namespace qz_bench
