// Floods of what a peer can make the session write a line for, once per
// sample, put or query: a few lines a second, the first exact, on its own
// stream, then one summary with the count of the rest.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SessionFixture.hpp"
#include "qz_bounded_log/bounded_log.hpp"
#include "qz_test_support/flood.hpp"

using namespace session_test;
using namespace std::chrono_literals;

namespace {

class SessionLines : public RunningSession {
 protected:
  // Asking the publisher endpoint without a payload writes no line; asking
  // the info endpoint would start the flood under test.
  std::string ReadyCheckEndpoint() const override { return "/control/publisher"; }
};

TEST_F(SessionLines, FloodsWriteBoundedLinesOnTheirOwnStream) {
  struct Case {
    const char* name;
    bool on_stdout;
    int sent;
    std::function<void()> cause;
    std::string line;
    std::string summary;
  };
  const std::string undeclared = Key("/data/never_declared");
  const Case cases[] = {
      {"put without a publisher", false, 2000, [&] { session_->Publish(undeclared, "x"); },
       "[ZenohSession] Publish: no publisher declared for " + undeclared,
       "[ZenohSession] {} more publishes without a declared publisher on " + undeclared +
           " in the last 10 s"},
      {"info query", true, 40, [&] { peer_->Get(Key("/control/info")); },
       "[ZenohSession] Info query received from peer",
       "[ZenohSession] {} more info queries received from peers in the last 10 s"},
      {"malformed publisher request", false, 40,
       [&] { peer_->Get(Key("/control/publisher"), std::string("\xFF")); },
       "[ZenohSession] control/publisher queryable error: malformed request",
       "[ZenohSession] {} more control/publisher queryable errors in the last 10 s"},
      {"malformed subscriber request", false, 40,
       [&] { peer_->Get(Key("/control/subscriber"), std::string("\xFF")); },
       "[ZenohSession] control/subscriber queryable error: malformed request",
       "[ZenohSession] {} more control/subscriber queryable errors in the last 10 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qz_test_support::Flood flood{.sent = c.sent, .line = c.line, .summary = c.summary};
    if (c.on_stdout) {
      ::testing::internal::CaptureStdout();
    } else {
      ::testing::internal::CaptureStderr();
    }
    const auto lasted = qz_test_support::send_flood(flood, c.cause);
    qz_bounded_log::flush_due(qz_bounded_log::Clock::now() + 10s);
    const std::string written = c.on_stdout ? ::testing::internal::GetCapturedStdout()
                                            : ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(qz_test_support::check_flood(written, flood, lasted), "");
  }
}

// Lines about one key leave another key's alone.
TEST_F(SessionLines, AFloodOnOneKeyLeavesAnotherKeysLines) {
  const std::string flooded = Key("/data/flooded");
  const std::string other = Key("/data/other");
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 1000; ++i) session_->Publish(flooded, "x");
  (void)::testing::internal::GetCapturedStderr();
  ::testing::internal::CaptureStderr();
  session_->Publish(other, "x");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[ZenohSession] Publish: no publisher declared for " + other + "\n");
}

}  // namespace
