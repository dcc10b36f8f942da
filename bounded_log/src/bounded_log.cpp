/*
 * BoundedLog hands each line to a shared LogState, which decides under its mutex whether the line
 * is written, counted, or counted as the first of a new summary period. Only that first counted
 * line registers the state with the process-wide SummaryTimer, due one period later. Sinks are
 * always called after the counters' lock is released. The state is held through a shared_ptr, so
 * the timer can still flush it after the BoundedLog itself is gone.
 */
#include "qz_bounded_log/bounded_log.hpp"

#include <utility>

#include "log_state.hpp"
#include "summary_timer.hpp"

namespace qz_bounded_log {

LogState::LogState(std::string what, Sink sink, std::string summary_prefix)
    : what_(std::move(what)), sink_(std::move(sink)), summary_prefix_(std::move(summary_prefix)) {}

LogState::Admission LogState::admit(Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  // The one-second window starts at the first line that comes after the previous window is over.
  // Lines at t: five are written and the sixth is counted. A line at t+1.5 s opens a new window
  // and is written.
  if (now - second_start_ >= std::chrono::seconds(1)) {
    second_start_ = now;
    in_second_ = 0;
  }
  if (in_second_ < BoundedLog::kLinesPerSecond) {
    ++in_second_;
    return Admission::kWrite;
  }
  // Post-increment: only the first line left out since the last summary sees zero, and so starts
  // the period.
  if (suppressed_++ > 0) return Admission::kCount;
  summary_start_ = now;
  return Admission::kCountFirst;
}

void LogState::flush(Clock::time_point now) {
  std::uint64_t count = 0;
  {
    const std::lock_guard lock(mutex_);
    // Nothing is written until a full period has passed since the first line left out. Resetting
    // the count makes a second flush write nothing.
    if (suppressed_ == 0 || now - summary_start_ < BoundedLog::kSummaryPeriod) return;
    count = suppressed_;
    suppressed_ = 0;
  }
  sink_(summary_prefix_ + std::to_string(count) + " more " + what_ + " in the last " +
        std::to_string(BoundedLog::kSummaryPeriod.count()) + " s");
}

BoundedLog::BoundedLog(std::string what, Sink sink, std::string summary_prefix) {
  // The timer is made before the first log, so it outlives every log that
  // is a static.
  SummaryTimer::process();
  state_ = std::make_shared<LogState>(std::move(what), std::move(sink), std::move(summary_prefix));
}

void BoundedLog::line(std::string_view text, Clock::time_point now) {
  switch (state_->admit(now)) {
    case LogState::Admission::kWrite:
      state_->write(text);  // outside the counters' lock
      return;
    case LogState::Admission::kCountFirst:
      SummaryTimer::process().schedule(state_, now + kSummaryPeriod);
      return;
    case LogState::Admission::kCount:
      return;
  }
}

void BoundedLog::flush(Clock::time_point now) { state_->flush(now); }

void flush_due(Clock::time_point now) { SummaryTimer::process().flush_due(now); }

}  // namespace qz_bounded_log
