// Log lines that a remote peer can cause once per message: a few each second
// are written, the rest counted and summed up in one line per ten seconds
// ("N more <what> in the last 10 s"). Every layer writes its flood-prone lines
// through this one helper, each through its own sink.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qz_bounded_log {

using Clock = std::chrono::steady_clock;

// Writes one line on the caller's channel, with the caller's prefix. It
// captures what it needs by value: a summary that falls due after the log's
// owner is gone is still written through it.
using Sink = std::function<void(std::string_view text)>;

class LogState;

// One kind of line on one channel (a relay's parse errors, a subscription's
// malformed samples). A log per channel is owned by the channel and goes
// with it.
class BoundedLog {
 public:
  static constexpr int kLinesPerSecond = 5;
  static constexpr std::chrono::seconds kSummaryPeriod{10};

  // `what` names the lines in the plural for the summary, e.g. "protobuf
  // parse errors on publisher [3]". `summary_prefix` goes in front of the
  // summary only, for lines that carry their own prefix.
  BoundedLog(std::string what, Sink sink, std::string summary_prefix = {});
  BoundedLog(BoundedLog&&) = default;
  BoundedLog& operator=(BoundedLog&&) = default;

  void line(std::string_view text, Clock::time_point now = Clock::now());
  // Writes the summary once its period is over. The helper's timer calls it
  // when the summary falls due, so it comes out even when the flood stops.
  void flush(Clock::time_point now = Clock::now());

 private:
  std::shared_ptr<LogState> state_;
};

// Writes every summary that is due at `now`, as the helper's timer does when
// the next one falls due. Tests pass a later time instead of waiting.
void flush_due(Clock::time_point now = Clock::now());

}  // namespace qz_bounded_log
