// Wakes executors: DDS listener threads, shutdown and cancel() bump a
// generation counter; an executor waits until it moves past what it saw.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qz_executor
{

class WakeSignal
{
public:
  // The process's signal; never destroyed, so late listener threads at exit
  // still find it.
  static WakeSignal & instance();

  WakeSignal() = default;

  void notify();
  std::uint64_t generation() const;
  // Until the generation differs from `seen` or `timeout` passes (negative:
  // no limit). True when it moved.
  bool wait(std::uint64_t seen, std::chrono::nanoseconds timeout);

private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t generation_ = 0;
};

}  // namespace qz_executor
