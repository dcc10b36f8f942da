// Log lines stay bounded whatever the rate of what causes them, and the
// summary counts every line left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "qz_bounded_log/bounded_log.hpp"

namespace {

using namespace std::chrono_literals;
using qz_bounded_log::BoundedLog;
using qz_bounded_log::Clock;

constexpr int kPerSecond = BoundedLog::kLinesPerSecond;

// What a sink was given, safe to read while the helper's thread writes.
class Lines {
 public:
  qz_bounded_log::Sink sink() {
    return [this](std::string_view text) {
      // Notified under the lock: a waiter that returns and drops this
      // object cannot do so while the sink still touches it.
      const std::lock_guard lock(mutex_);
      lines_.emplace_back(text);
      arrived_.notify_all();
    };
  }
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex_);
    return std::move(lines_);
  }
  // Waits until the lines left out that the summaries so far count reach
  // `count`.
  bool wait_for_summaries_of(std::uint64_t count, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
      std::uint64_t summed = 0;
      for (const std::string& line : lines_) {
        if (line.find(" more ") != std::string::npos) summed += std::stoull(line);
      }
      return summed >= count;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> lines_;
};

// Times start at the real clock: the helper's own timer, which reads it,
// finds nothing due while a test runs.
TEST(BoundedLog, AFewLinesASecondThenOneSummaryPerPeriod) {
  Lines lines;
  BoundedLog log("connections refused", lines.sink());
  const auto t0 = Clock::now();
  for (int i = 0; i < 1000; ++i) log.line("refusing peer " + std::to_string(i), t0);
  log.flush(t0 + 9s);                           // the period is not over: nothing yet
  log.line("refusing peer late", t0 + 1500ms);  // a new second lets a line through again
  log.line("refusing peer late, too", t0 + 1600ms);
  log.flush(t0 + 10s);
  log.flush(t0 + 20s);  // nothing left to sum up
  std::vector<std::string> expected;
  for (int i = 0; i < kPerSecond; ++i) expected.push_back("refusing peer " + std::to_string(i));
  expected.emplace_back("refusing peer late");
  expected.emplace_back("refusing peer late, too");
  expected.push_back(std::to_string(1000 - kPerSecond) +
                     " more connections refused in the last 10 s");
  EXPECT_EQ(lines.take(), expected);
}

TEST(BoundedLog, FloodsWriteABoundedNumberOfLinesAndTheSummaryCountsTheRest) {
  struct Case {
    const char* name;
    int lines;
    Clock::duration step;  // between two lines
    Clock::duration flush_at;
    int written;
    std::string summary;  // empty: none
  };
  const Case cases[] = {
      {"under the limit", 3, 0ms, 10s, 3, ""},
      {"at the limit", kPerSecond, 0ms, 10s, kPerSecond, ""},
      {"one over", kPerSecond + 1, 0ms, 10s, kPerSecond, "1 more things in the last 10 s"},
      {"a burst", 100000, 0ns, 10s, kPerSecond, "99995 more things in the last 10 s"},
      // 100 a second for ten seconds: five of each second, one summary once
      // ten seconds have passed since the first line left out.
      {"a steady flood", 1000, 10ms, 10s + 50ms, 10 * kPerSecond,
       "950 more things in the last 10 s"},
      {"summary not due yet", 1000, 0ms, 9999ms, kPerSecond, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines;
    BoundedLog log("things", lines.sink());
    const auto t0 = Clock::now();
    for (int i = 0; i < c.lines; ++i) log.line("thing " + std::to_string(i), t0 + i * c.step);
    log.flush(t0 + c.flush_at);
    const std::vector<std::string> written = lines.take();
    ASSERT_EQ(written.size(), static_cast<std::size_t>(c.written) + (c.summary.empty() ? 0 : 1));
    EXPECT_EQ(written.front(), "thing 0");
    EXPECT_EQ(c.summary.empty() ? "" : written.back(), c.summary);
    log.flush(t0 + 1h);  // the sink refers to this scope: leave nothing for the timer
  }
}

TEST(BoundedLog, TheSummaryKeepsThePrefixItIsGiven) {
  Lines lines;
  BoundedLog log("messages of the runtime", lines.sink(), "[runtime] ");
  const auto t0 = Clock::now();
  for (int i = 0; i < kPerSecond + 2; ++i) log.line("[runtime ERROR a.cc:1] bad", t0);
  log.flush(t0 + 10s);
  const std::vector<std::string> written = lines.take();
  ASSERT_EQ(written.size(), static_cast<std::size_t>(kPerSecond) + 1);
  EXPECT_EQ(written.front(), "[runtime ERROR a.cc:1] bad");
  EXPECT_EQ(written.back(), "[runtime] 2 more messages of the runtime in the last 10 s");
}

// The flood stops and no later line comes to trigger the summary: the
// program-wide flush writes it, also for a log whose owner is gone by then.
TEST(BoundedLog, ADueSummaryComesOutWithoutAnotherLine) {
  Lines lines;
  const auto t0 = Clock::now();
  {
    BoundedLog kept("kept things", lines.sink());
    auto gone = std::make_unique<BoundedLog>("things of a removed channel", lines.sink());
    for (int i = 0; i < kPerSecond + 3; ++i) {
      kept.line("kept", t0);
      gone->line("gone", t0 + 1s);
    }
    gone.reset();
    qz_bounded_log::flush_due(t0 + 10s);  // only the first is due
    const std::vector<std::string> first = lines.take();
    ASSERT_EQ(first.size(), std::size_t{2} * kPerSecond + 1);
    EXPECT_EQ(first.back(), "3 more kept things in the last 10 s");
    qz_bounded_log::flush_due(t0 + 11s);
    EXPECT_EQ(lines.take(),
              std::vector<std::string>{"3 more things of a removed channel in the last 10 s"});
    qz_bounded_log::flush_due(t0 + 30s);  // nothing left
    EXPECT_TRUE(lines.take().empty());
  }
}

// The helper's own thread writes a summary that falls due: here at once,
// since the lines are dated a period back. So it may sum up the first lines
// left out before the last ones come; the counts add up.
TEST(BoundedLog, TheHelpersTimerWritesTheSummaryWhenItFallsDue) {
  Lines lines;
  BoundedLog log("old things", lines.sink());
  const auto then = Clock::now() - BoundedLog::kSummaryPeriod;
  for (int i = 0; i < kPerSecond + 4; ++i) log.line("old", then);
  ASSERT_TRUE(lines.wait_for_summaries_of(4, 60s));
  const std::vector<std::string> written = lines.take();
  ASSERT_GT(written.size(), static_cast<std::size_t>(kPerSecond));
  EXPECT_EQ(std::count(written.begin(), written.end(), "old"), kPerSecond);
  for (auto it = written.begin() + kPerSecond; it != written.end(); ++it) {
    EXPECT_NE(it->find(" more old things in the last 10 s"), std::string::npos) << *it;
  }
}

// The timer holds a log only while its summary is pending: once written,
// nothing of thousands of short-lived logs is left.
TEST(BoundedLog, LogsOfRemovedChannelsLeaveNothingBehind) {
  const auto token = std::make_shared<int>(0);
  int summaries = 0;
  const auto t0 = Clock::now();
  for (int channel = 0; channel < 2000; ++channel) {
    BoundedLog log("things", [token, &summaries](std::string_view text) {
      if (text.find(" more ") != std::string_view::npos) ++summaries;
    });
    for (int i = 0; i < kPerSecond + 1; ++i) log.line("thing", t0);
  }
  qz_bounded_log::flush_due(t0 + 10s);
  EXPECT_EQ(summaries, 2000);
  EXPECT_EQ(token.use_count(), 1);
}

// Lines from many threads at once: none is counted twice or lost, and the
// sink is never called under the log's lock (it writes through the log
// itself here, which would deadlock).
TEST(BoundedLog, ConcurrentLinesAreCountedExactly) {
  constexpr int kThreads = 4;
  constexpr int kEach = 5000;
  Lines lines;
  std::unique_ptr<BoundedLog> log;
  const qz_bounded_log::Sink inner = lines.sink();
  log = std::make_unique<BoundedLog>("things", [&](std::string_view text) {
    inner(text);
    if (text == "from a thread") log->line("from the sink");
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) log->line("from a thread");
    });
  }
  for (auto& thread : threads) thread.join();
  log->flush(Clock::now() + 10s);
  const std::vector<std::string> written = lines.take();
  ASSERT_GE(written.size(), 2u);
  const std::string& summary = written.back();
  ASSERT_NE(summary.find(" more things"), std::string::npos) << summary;
  const long left_out = std::stol(summary);
  const auto lines_written = static_cast<long>(written.size()) - 1;
  const auto thread_lines_written =
      static_cast<long>(std::count(written.begin(), written.end(), "from a thread"));
  // Every line given to the log is written or counted: the threads' lines
  // and one from the sink for each thread line written.
  EXPECT_EQ(lines_written + left_out, long{kThreads} * kEach + thread_lines_written);
}

}  // namespace
