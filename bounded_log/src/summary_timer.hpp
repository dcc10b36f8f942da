// The process's one summary timer: a thread that writes each summary when it
// falls due, started with the first line a bounded log leaves out. Only logs
// with a summary pending are held, each until its summary is written.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "log_state.hpp"

namespace qz_bounded_log {

class SummaryTimer {
 public:
  static SummaryTimer& process();

  SummaryTimer() = default;
  ~SummaryTimer();
  SummaryTimer(const SummaryTimer&) = delete;
  SummaryTimer& operator=(const SummaryTimer&) = delete;

  void schedule(std::shared_ptr<LogState> log, Clock::time_point due);
  void flush_due(Clock::time_point now);

 private:
  void run();

  std::mutex mutex_;  // never held while a log writes
  std::condition_variable wake_;
  std::multimap<Clock::time_point, std::shared_ptr<LogState>> pending_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qz_bounded_log
