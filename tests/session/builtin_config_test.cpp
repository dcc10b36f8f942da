// Start with the empty text: the built-in configuration listens on TCP
// 127.0.0.1:7447. Runs in its own network namespace so the fixed port is free.
#include <gtest/gtest.h>

#include "SessionFixture.hpp"

using namespace session_test;

namespace {

TEST(BuiltInConfiguration, ListensOnLoopbackPort7447) {
  QzRos2Bridge::ZenohSession session;
  session.SetInfo(TestInfo("builtin"));
  ASSERT_TRUE(session.Start(""));
  TestPeer peer(7447);
  const auto replies = peer.GetUntilAnswered("qz/builtin/control/info");
  ASSERT_EQ(replies.size(), 1U);
  qz_zenoh::BridgeInfo info;
  ASSERT_TRUE(info.ParseFromString(replies[0].bytes));
  EXPECT_EQ(info.bridge_id(), "builtin");
  EXPECT_EQ(info.bridge_version(), "0.1.0");
}

}  // namespace
