/*
 * A generation counter guarded by a mutex: notify increments it and wakes every waiter. A caller
 * reads generation before checking for work and passes that value to wait, so a notify that lands
 * in between is not lost.
 */
#include "executor/wake_signal.hpp"

namespace qz_executor
{

WakeSignal & WakeSignal::instance()
{
  static auto * signal = new WakeSignal();
  return *signal;
}

void WakeSignal::notify()
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
  }
  changed_.notify_all();
}

std::uint64_t WakeSignal::generation() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

bool WakeSignal::wait(std::uint64_t seen, std::chrono::nanoseconds timeout)
{
  std::unique_lock<std::mutex> lock(mutex_);
  const auto moved = [this, seen] { return generation_ != seen; };
  if (timeout.count() < 0) {
    changed_.wait(lock, moved);
    return true;
  }
  return changed_.wait_for(lock, timeout, moved);
}

}  // namespace qz_executor
