#include "transport/log.hpp"

#include <cstdio>
#include <string>

namespace zenoh::transport {

void log_line(std::string_view text) {
  std::string line = "[zenoh] ";
  line.append(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);  // one write: lines from threads never interleave
  std::fflush(stderr);
}

void BoundedLog::line(std::string_view text, Clock::time_point now) {
  {
    std::lock_guard lock(mutex_);
    if (now - second_start_ >= std::chrono::seconds(1)) {
      second_start_ = now;
      in_second_ = 0;
    }
    if (in_second_ >= kLinesPerSecond) {
      if (suppressed_++ == 0) summary_start_ = now;
      return;
    }
    ++in_second_;
  }
  log_line(text);  // written outside the lock
}

void BoundedLog::flush(Clock::time_point now) {
  std::uint64_t count = 0;
  {
    std::lock_guard lock(mutex_);
    if (suppressed_ == 0 || now - summary_start_ < kSummaryPeriod) return;
    count = suppressed_;
    suppressed_ = 0;
  }
  log_line(std::to_string(count) + " more " + what_ + " in the last 10 s");
}

BoundedLog& refusal_log() {
  static BoundedLog log("connections refused");
  return log;
}

BoundedLog& link_log() {
  static BoundedLog log("link events");
  return log;
}

}  // namespace zenoh::transport
