// Per-connection log lines stay bounded whatever the rate of connections.
#include <gtest/gtest.h>

#include <string>

#include "transport/log.hpp"

namespace {

using zenoh::transport::BoundedLog;
using namespace std::chrono_literals;

TEST(BoundedLog, AFewLinesASecondThenOneSummaryPerPeriod) {
  BoundedLog log("connections refused");
  const auto t0 = BoundedLog::Clock::now();
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 1000; ++i) log.line("refusing peer " + std::to_string(i), t0);
  log.flush(t0 + 9s);                           // the period is not over: nothing yet
  log.line("refusing peer late", t0 + 1500ms);  // a new second lets a line through again
  log.line("refusing peer late, too", t0 + 1600ms);
  log.flush(t0 + 10s);
  log.flush(t0 + 20s);  // nothing left to sum up
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::string expected;
  for (int i = 0; i < BoundedLog::kLinesPerSecond; ++i) expected += "[zenoh] refusing peer " + std::to_string(i) + "\n";
  expected += "[zenoh] refusing peer late\n[zenoh] refusing peer late, too\n";
  expected +=
      "[zenoh] " + std::to_string(1000 - BoundedLog::kLinesPerSecond) + " more connections refused in the last 10 s\n";
  EXPECT_EQ(err, expected);
}

}  // namespace
