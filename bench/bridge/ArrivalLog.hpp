#pragma once
// Where receivers report which sequence number arrived when; the sending
// side waits on it. One log per measured path.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace qz_bench {

using Clock = std::chrono::steady_clock;

class ArrivalLog {
 public:
  void Arrived(std::uint64_t seq) {
    const auto now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    arrivals_.emplace(seq, now);
    last_ = now;
    changed_.notify_all();
  }

  // The arrival time of `seq`, or nothing when it is not in by `deadline`.
  bool WaitFor(std::uint64_t seq, Clock::time_point deadline, Clock::time_point* at) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool in = changed_.wait_until(lock, deadline, [&] { return arrivals_.count(seq) > 0; });
    if (in && at != nullptr) *at = arrivals_.at(seq);
    return in;
  }

  // Waits until `count` arrivals are in or none came for `idle`; returns how
  // many are in and the time of the last one.
  std::size_t WaitForCount(std::size_t count, std::chrono::milliseconds idle, Clock::time_point* last) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (arrivals_.size() < count) {
      const std::size_t before = arrivals_.size();
      changed_.wait_for(lock, idle, [&] { return arrivals_.size() != before; });
      if (arrivals_.size() == before) break;
    }
    *last = last_;
    return arrivals_.size();
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    arrivals_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::unordered_map<std::uint64_t, Clock::time_point> arrivals_;
  Clock::time_point last_{};
};

}  // namespace qz_bench
