// Start, stop, restart and failed starts of the bridge session, and the info
// and shutdown endpoints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "SessionFixture.hpp"

using QzRos2Bridge::ZenohSession;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace session_test;

namespace {

// Start and Stop are both idempotent. A second Start on a running session returns true and prints
// nothing, and a second Stop on a stopped one prints nothing. Stdout therefore holds exactly one
// Started line and one Stopped line. The prefix "qz/id-1" comes from the id given to SetInfo and
// exists before Start.
TEST(SessionLifecycle, StartStopAndTheirLines) {
  const int port = FreePort();
  ZenohSession session;
  session.SetInfo(TestInfo("id-1"));
  EXPECT_EQ(session.GetKeyPrefix(), "qz/id-1");

  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(session.Start(ListenConfig(port)));
  EXPECT_TRUE(session.Start(ListenConfig(port)));  // already running: nothing more
  session.Stop();
  session.Stop();  // not running: nothing
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[ZenohSession] Started (peer mode)\n[ZenohSession] Stopped\n");
  // The prefix survives Stop.
  EXPECT_EQ(session.GetKeyPrefix(), "qz/id-1");
}

// The second session connects to the first one's port with ConnectConfig, yet its Started line
// still says peer mode. This shows the line does not follow whatever mode the config sets.
TEST(SessionLifecycle, StartedLineIgnoresTheConfiguredMode) {
  const int port = FreePort();
  ZenohSession router_side;
  router_side.SetInfo(TestInfo("listening"));
  ASSERT_TRUE(router_side.Start(ListenConfig(port)));
  ZenohSession session;
  session.SetInfo(TestInfo("client-id"));
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(session.Start(ConnectConfig(port)));
  session.Stop();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[ZenohSession] Started (peer mode)\n[ZenohSession] Stopped\n");
}

// Three sessions are tested: one destroyed while running, one stopped before destruction, and one
// never started. Only two Started/Stopped pairs are expected. So destruction writes Stopped only
// for the session still running, never a second time and never for a session that did not start.
TEST(SessionLifecycle, DestructionStopsARunningSessionOnceOnly) {
  ::testing::internal::CaptureStdout();
  {
    ZenohSession session;
    session.SetInfo(TestInfo("a"));
    EXPECT_TRUE(session.Start(ListenConfig(FreePort())));
  }
  {
    ZenohSession session;
    session.SetInfo(TestInfo("b"));
    EXPECT_TRUE(session.Start(ListenConfig(FreePort())));
    session.Stop();
  }
  { ZenohSession never_started; }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[ZenohSession] Started (peer mode)\n[ZenohSession] Stopped\n"
            "[ZenohSession] Started (peer mode)\n[ZenohSession] Stopped\n");
}

// Pairs the argument given to Start with the exact stderr line it must produce.
struct FailedStart {
  std::string config;
  std::string line;
};

TEST(SessionLifecycle, FailedStartsReportAndResetTheState) {
  const std::string missing = "/nonexistent/qz_bridge_session.json5";
  const std::string leading_blank = " {\"mode\":\"peer\"}";
  // The first two cases are inline texts that config creation rejects, and the missing file
  // reports a different code. The message appends the rejected text and the code with no separator
  // between them.
  const std::vector<FailedStart> cases = {
      {"{listen: {endpoints: 'tcp/127.0.0.1:1'}}",
       "[ZenohSession] Failed to start: Failed to create config from: {listen: {endpoints: "
       "'tcp/127.0.0.1:1'}}"
       "(Error code: -2 )\n"},
      {"{mode: 'peer'",
       "[ZenohSession] Failed to start: Failed to create config from: {mode: 'peer'(Error code: -2 "
       ")\n"},
      {missing, "[ZenohSession] Failed to start: Failed to create config from: " + missing +
                    "(Error code: -3 )\n"},
      // Not starting with '{': a path, even when JSON follows a blank.
      {leading_blank, "[ZenohSession] Failed to start: Failed to create config from: " +
                          leading_blank + "(Error code: -2 )\n"},
  };
  for (const auto& c : cases) {
    ZenohSession session;
    session.SetInfo(TestInfo("id-2"));
    // Declared before Start, so the declaration is only queued. A failed Start must throw it away.
    session.DeclarePublisher("qz/id-2/data/queued");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(session.Start(c.config)) << c.config;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    // A failed Start writes its one error line to stderr and nothing to stdout.
    EXPECT_EQ(out, "");
    // Reset: no prefix, and the queued declaration is gone.
    EXPECT_EQ(session.GetKeyPrefix(), "");
    // The failed Start cleared the info together with the prefix, so SetInfo is needed again
    // before the retry.
    session.SetInfo(TestInfo("id-2"));
    EXPECT_TRUE(session.Start(ListenConfig(FreePort())));
    ::testing::internal::CaptureStderr();
    // Had the queued declaration survived the failed Start, this Publish would find a publisher
    // and write nothing.
    session.Publish("qz/id-2/data/queued", "x");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[ZenohSession] Publish: no publisher declared for qz/id-2/data/queued\n");
  }
}

TEST(SessionLifecycle, PortInUseFailsToOpen) {
  const int port = FreePort();
  ZenohSession first;
  first.SetInfo(TestInfo("first"));
  ASSERT_TRUE(first.Start(ListenConfig(port)));
  ZenohSession second;
  second.SetInfo(TestInfo("id-3"));
  ::testing::internal::CaptureStderr();
  // The first session already listens on this port, so the second fails when opening. Only the
  // start of the line is checked, because the error code that follows comes from the library.
  EXPECT_FALSE(second.Start(ListenConfig(port)));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("[ZenohSession] Failed to start: Failed to open session(Error code: "));
  EXPECT_EQ(second.GetKeyPrefix(), "");
}

TEST(SessionLifecycle, ConfigurationFromAFile) {
  const int port = FreePort();
  // The process id in the name keeps parallel runs from sharing one file.
  const std::string path = "/tmp/qz_bridge_session_test_" + std::to_string(::getpid()) + ".json5";
  // The file starts with a // comment and ends its lists with trailing commas, which json5
  // accepts.
  std::ofstream(path) << "// test listener\n{ listen: { endpoints: ['tcp/127.0.0.1:" << port
                      << "'], }, scouting: { multicast: { enabled: false } } }\n";
  ZenohSession session;
  session.SetInfo(TestInfo("file-id"));
  const bool started = session.Start(path);
  // The file is removed before the assertion, so it is gone even when Start failed. Start has
  // already read it by this point.
  std::remove(path.c_str());
  ASSERT_TRUE(started);
  TestPeer peer(port);
  // An answer from the info endpoint shows that the session listens on the port given in the file
  // and serves under the prefix built from "file-id".
  EXPECT_FALSE(peer.GetUntilAnswered("qz/file-id/control/info").empty());
}

class Endpoints : public RunningSession {};

// Whatever the query carries (no payload, an empty one or junk), the reply is the serialized info
// on the info key. Each query writes one stdout line.
TEST_F(Endpoints, InfoAnswersTheStoredInfoWhateverTheQueryCarries) {
  std::string expected;
  TestInfo("3f2a5c1e-0b7d-4e8a-9c61-2d4f8e7a1b90").SerializeToString(&expected);
  ::testing::internal::CaptureStdout();
  std::vector<std::vector<PeerReply>> answers;
  for (const auto& payload :
       std::vector<std::optional<std::string>>{std::nullopt, std::string(), std::string("junk")}) {
    answers.push_back(peer_->Get(Key("/control/info"), payload));
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  for (const auto& replies : answers) {
    ASSERT_EQ(replies.size(), 1U);
    EXPECT_TRUE(replies[0].ok);
    EXPECT_EQ(replies[0].key, Key("/control/info"));
    EXPECT_EQ(replies[0].bytes, expected);
  }
  EXPECT_EQ(out,
            "[ZenohSession] Info query received from peer\n"
            "[ZenohSession] Info query received from peer\n"
            "[ZenohSession] Info query received from peer\n");
}

TEST_F(Endpoints, ShutdownWithoutHandlerOnlyAnswers) {
  ::testing::internal::CaptureStdout();
  // No shutdown handler is installed here. The endpoint still answers "ok" on its own key and
  // prints the request line, and the payload is ignored.
  const auto replies = peer_->Get(Key("/control/shutdown"), std::string("ignored"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[ZenohSession] Shutdown requested via Zenoh\n");
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_TRUE(replies[0].ok);
  EXPECT_EQ(replies[0].bytes, "ok");
  EXPECT_EQ(replies[0].key, Key("/control/shutdown"));
}

TEST_F(Endpoints, OnlyTheInfoEndpointIsComplete) {
  // A query for complete queryables only reaches the info endpoint.
  EXPECT_EQ(peer_->Get(Key("/control/info"), std::nullopt, Z_QUERY_TARGET_ALL_COMPLETE).size(), 1U);
  ::testing::internal::CaptureStdout();
  // These endpoints are not complete queryables. A query with this target gets no reply from them,
  // and the empty stdout shows none of them handled it.
  for (const char* suffix : {"/control/publisher", "/control/subscriber", "/control/shutdown"}) {
    EXPECT_TRUE(peer_->Get(Key(suffix), std::string(), Z_QUERY_TARGET_ALL_COMPLETE).empty())
        << suffix;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

class ShutdownEndpoint : public RunningSession {
 protected:
  void InstallHandlers() override {
    session_->SetShutdownHandler([this] { calls_.fetch_add(1); });
  }
  std::atomic<int> calls_{0};
};

// Counts shutdown handler calls so the test can see the handler ran after the reply.
TEST_F(ShutdownEndpoint, AnswersOkThenCallsTheHandler) {
  const auto replies = peer_->Get(Key("/control/shutdown"));
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0].bytes, "ok");
  // The reply is sent before the handler runs; the handler's call has
  // happened by the time the query is final.
  EXPECT_TRUE(Eventually([&] { return calls_.load() == 1; }));
}

// A declaration made while running is cleared by Stop. A subscription added while stopped is
// queued and takes effect at the next Start. A Publish while stopped writes nothing, not even the
// missing-publisher line. The new peer is made after the restart on the same port.
TEST_F(Endpoints, StartAfterStopServesTheSameKeysAndTheRequestsQueuedMeanwhile) {
  const std::string data_key = Key("/data/after_restart");
  session_->DeclarePublisher(data_key);  // declared while running
  session_->Stop();
  peer_.reset();

  auto received = std::make_shared<Inbox<std::string>>();
  session_->AddSubscription(
      data_key, [received](std::string_view bytes) { received->push(std::string(bytes)); },
      1);  // queued
  ::testing::internal::CaptureStderr();
  session_->Publish(data_key, "dropped");  // stopped: nothing at all
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::testing::internal::CaptureStdout();
  const bool restarted = session_->Start(ListenConfig(port_));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[ZenohSession] Started (peer mode)\n");
  ASSERT_TRUE(restarted);
  peer_ = std::make_unique<TestPeer>(port_);
  EXPECT_FALSE(peer_->GetUntilAnswered(Key("/control/info")).empty());
  // The sample reaching the queued subscription proves the subscription was declared at restart.
  EXPECT_TRUE(peer_->PutUntil(data_key, "sample", [&] { return received->size() > 0; }));
  // Stop emptied the publisher table.
  ::testing::internal::CaptureStderr();
  session_->Publish(data_key, "x");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[ZenohSession] Publish: no publisher declared for " + data_key + "\n");
}

}  // namespace
