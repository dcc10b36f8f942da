#pragma once
// One line on standard error per event, prefixed so it is clear where it comes from.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace zenoh::transport {

void log_line(std::string_view text);

/// Lines about single connections, which any local process can cause by the
/// thousand: a few each second are written, the rest counted and summed up in
/// one line per ten seconds ("N more <what> in the last 10 s").
class BoundedLog {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kLinesPerSecond = 5;
  static constexpr auto kSummaryPeriod = std::chrono::seconds(10);

  explicit BoundedLog(std::string what) : what_(std::move(what)) {}
  void line(std::string_view text, Clock::time_point now = Clock::now());
  /// Writes the summary once its period is over; called by a timer as well.
  void flush(Clock::time_point now = Clock::now());

 private:
  const std::string what_;
  std::mutex mutex_;
  Clock::time_point second_start_{};
  int in_second_ = 0;
  Clock::time_point summary_start_{};
  std::uint64_t suppressed_ = 0;
};

/// Connections refused or given up before they became sessions.
BoundedLog& refusal_log();
/// Events of established links: failures, expiry, input dropped.
BoundedLog& link_log();

}  // namespace zenoh::transport
