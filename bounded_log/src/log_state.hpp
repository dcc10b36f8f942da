// The counters of one bounded log, shared with the summary timer so that a
// summary due after its log's owner is gone still comes out.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "qz_bounded_log/bounded_log.hpp"

namespace qz_bounded_log {

class LogState {
 public:
  enum class Admission { kWrite, kCount, kCountFirst };

  LogState(std::string what, Sink sink, std::string summary_prefix);

  // Whether a line at `now` is written or counted; kCountFirst starts a
  // summary period.
  Admission admit(Clock::time_point now);
  void write(std::string_view text) const { sink_(text); }
  void flush(Clock::time_point now);

 private:
  const std::string what_;
  const Sink sink_;
  const std::string summary_prefix_;
  std::mutex mutex_;  // guards the counters only, never held while writing
  Clock::time_point second_start_{};
  int in_second_ = 0;
  Clock::time_point summary_start_{};
  std::uint64_t suppressed_ = 0;
};

}  // namespace qz_bounded_log
