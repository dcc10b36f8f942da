#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChannelFactories.hpp"
#include "FakeBridge.hpp"
#include "WireBytes.hpp"

namespace QzRos2Bridge
{
namespace
{

using testing::FakeNode;
using testing::FakeSession;
using testing::FromHex;
using testing::ToHex;
using Calls = std::vector<std::string>;

const qz_zenoh::Ros2QoSConfig kQos;

TEST(PublisherChannel, MakesTheRosPublisherBeforeSubscribingTheKey)
{
  auto node = std::make_shared<FakeNode>();
  node->next_publisher_id = 4;
  FakeSession session;
  const std::int32_t id = CreatePublisherChannel<std_msgs::msg::Int64, qz_zenoh::Int64>(
    node, session, "/count", "qz/b/data/count", kQos);

  EXPECT_EQ(id, 4);
  EXPECT_EQ(node->calls, Calls{"AddPublisher /count -> 4"});
  EXPECT_EQ(session.calls, Calls{"AddSubscription qz/b/data/count 4"});
  // The session's callback holds the channel's own reference to the node.
  EXPECT_EQ(node.use_count(), 2);

  session.subscriptions.at("qz/b/data/count")(FromHex("08 07"));
  ASSERT_EQ(node->published.size(), 1u);
  EXPECT_EQ(std::any_cast<const std_msgs::msg::Int64 &>(node->published[0]).data, 7);
}

TEST(PublisherChannel, FailedSubscriptionRemovesThePublisherItMade)
{
  auto node = std::make_shared<FakeNode>();
  FakeSession session;
  session.fail_declare = true;
  try {
    CreatePublisherChannel<std_msgs::msg::Bool, qz_zenoh::Bool>(node, session, "/b", "k", kQos);
    FAIL() << "no exception";
  } catch (const std::runtime_error & error) {
    EXPECT_STREQ(error.what(), "Failed to declare Subscriber");
  }
  EXPECT_EQ(node->calls, (Calls{"AddPublisher /b -> 0", "RemovePublisher 0"}));
  EXPECT_EQ(node.use_count(), 1);
}

TEST(PublisherChannel, RejectedPublisherLeavesTheSessionAlone)
{
  auto node = std::make_shared<FakeNode>();
  node->fail_add = true;
  FakeSession session;
  EXPECT_THROW(
    (CreatePublisherChannel<std_msgs::msg::Bool, qz_zenoh::Bool>(node, session, "1x", "k", kQos)),
    std::runtime_error);
  EXPECT_TRUE(session.calls.empty());
  EXPECT_EQ(node.use_count(), 1);
}

}  // namespace
}  // namespace QzRos2Bridge
