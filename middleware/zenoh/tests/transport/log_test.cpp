// The layer's bounded logs: their lines and summaries on standard error,
// prefixed as every line of the layer is.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "transport/log.hpp"

namespace {

using namespace std::chrono_literals;
using zenoh::transport::BoundedLog;

// Every line and the flush of a case go through the same accessor; the first kLinesPerSecond lines
// pass through, and a flush ten seconds after t0 prints one line counting the 1000 −
// kLinesPerSecond held back, worded for that log.
TEST(ZenohLog, FloodsOfEachLogWriteAFewLinesThenASummary) {
  struct Case {
    const char* name;
    std::function<BoundedLog&()> log;
    std::string summary;
  };
  const Case cases[] = {
      {"refusals", zenoh::transport::refusal_log, "more connections refused in the last 10 s"},
      {"link events", zenoh::transport::link_log, "more link events in the last 10 s"},
      {"callback exceptions", zenoh::transport::callback_log, "more callback exceptions in the last 10 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Capture starts anew per case, so each expected text covers only its own log's output.
    const auto t0 = qz_bounded_log::Clock::now();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; ++i) c.log().line("event " + std::to_string(i), t0);
    c.log().flush(t0 + 10s);
    std::string expected;
    for (int i = 0; i < BoundedLog::kLinesPerSecond; ++i) {
      expected += "[zenoh] event " + std::to_string(i) + "\n";
    }
    expected += "[zenoh] " + std::to_string(1000 - BoundedLog::kLinesPerSecond) + " " + c.summary + "\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected);
  }
}

}  // namespace
