/*
 * One function-local static timer keeps a multimap from due time to log state. schedule adds an
 * entry and starts the worker thread on first use. run sleeps until the earliest due time or a
 * notification. flush_due moves every entry due by now out under the lock, then flushes them
 * outside it, which releases the timer's hold on each state.
 */
#include "summary_timer.hpp"

#include <utility>
#include <vector>

namespace qz_bounded_log {

SummaryTimer& SummaryTimer::process() {
  static SummaryTimer timer;
  return timer;
}

SummaryTimer::~SummaryTimer() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SummaryTimer::schedule(std::shared_ptr<LogState> log, Clock::time_point due) {
  {
    const std::lock_guard lock(mutex_);
    pending_.emplace(due, std::move(log));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_all();
}

void SummaryTimer::flush_due(Clock::time_point now) {
  std::vector<std::shared_ptr<LogState>> due;
  {
    const std::lock_guard lock(mutex_);
    // upper_bound also takes entries due exactly at `now`.
    const auto end = pending_.upper_bound(now);
    for (auto it = pending_.begin(); it != end; ++it) due.push_back(std::move(it->second));
    pending_.erase(pending_.begin(), end);
  }
  for (const auto& log : due) {
    try {
      log->flush(now);
    } catch (...) {
      // A sink that cannot write loses this summary; the timer carries on.
    }
  }
}

void SummaryTimer::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (pending_.empty()) {
      wake_.wait(lock);
    } else {
      const Clock::time_point next = pending_.begin()->first;  // a copy: the entry may go meanwhile
      wake_.wait_until(lock, next);
    }
    if (stopping_) break;
    lock.unlock();
    // The lock is dropped around flush_due, which takes it again itself and calls the sinks only
    // after releasing it.
    flush_due(Clock::now());
    lock.lock();
  }
}

}  // namespace qz_bounded_log
