/*
 * Tests CreatePublisherChannel and CreateSubscriberChannel against FakeNode and FakeSession,
 * checking the order in which each side is set up and what is undone on failure. A publisher
 * channel first adds a ROS publisher and then subscribes its key under the same id; a subscriber
 * channel first declares the key's publisher and then adds a ROS subscriber. Each fake's calls log
 * and the node's use_count show what a channel keeps once it exists, or after a failed setup.
 */
#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChannelFactories.hpp"
#include "FakeBridge.hpp"
#include "WireBytes.hpp"

namespace QzRos2Bridge {
namespace {

using qz_test_support::from_hex;
using qz_test_support::to_hex;
using test::FakeNode;
using test::FakeSession;
using Calls = std::vector<std::string>;

// Default QoS; the fakes ignore it.
const qz_zenoh::Ros2QoSConfig kQos;

TEST(PublisherChannel, MakesTheRosPublisherBeforeSubscribingTheKey) {
  auto node = std::make_shared<FakeNode>();
  // Starting at 4 shows the returned id is the node's publisher id, and that the session
  // subscription is tagged with that same id.
  node->next_publisher_id = 4;
  FakeSession session;
  const std::int32_t id = CreatePublisherChannel<std_msgs::msg::Int64, qz_zenoh::Int64>(
      node, session, "/count", "qz/b/data/count", kQos);

  EXPECT_EQ(id, 4);
  EXPECT_EQ(node->calls, Calls{"AddPublisher /count -> 4"});
  // The subscription is keyed by the data key, not the ROS topic name.
  EXPECT_EQ(session.calls, Calls{"AddSubscription qz/b/data/count 4"});
  // The session's callback holds the channel's own reference to the node.
  EXPECT_EQ(node.use_count(), 2);

  // A payload on the key is parsed as the Int64 wire message and published to ROS; this one
  // carries the value 7.
  session.subscriptions.at("qz/b/data/count")(from_hex("08 07"));
  ASSERT_EQ(node->published.size(), 1u);
  EXPECT_EQ(std::any_cast<const std_msgs::msg::Int64&>(node->published[0]).data, 7);
}

TEST(PublisherChannel, FailedSubscriptionRemovesThePublisherItMade) {
  auto node = std::make_shared<FakeNode>();
  FakeSession session;
  // AddSubscription records its call and then throws, after the ROS publisher already exists.
  session.fail_declare = true;
  try {
    CreatePublisherChannel<std_msgs::msg::Bool, qz_zenoh::Bool>(node, session, "/b", "k", kQos);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Failed to declare Subscriber");
  }
  // The factory removes publisher 0 before the exception leaves it.
  EXPECT_EQ(node->calls, (Calls{"AddPublisher /b -> 0", "RemovePublisher 0"}));
  // Back to 1: no copy of the node outlives the failed channel.
  EXPECT_EQ(node.use_count(), 1);
}

TEST(PublisherChannel, RejectedPublisherLeavesTheSessionAlone) {
  auto node = std::make_shared<FakeNode>();
  // AddPublisher throws, so setup stops before the session is asked for anything.
  node->fail_add = true;
  FakeSession session;
  EXPECT_THROW(
      (CreatePublisherChannel<std_msgs::msg::Bool, qz_zenoh::Bool>(node, session, "1x", "k", kQos)),
      std::runtime_error);
  EXPECT_TRUE(session.calls.empty());
  EXPECT_EQ(node.use_count(), 1);
}

TEST(SubscriberChannel, DeclaresTheKeyBeforeSubscribingRos) {
  auto node = std::make_shared<FakeNode>();
  // Starting at 9 shows that the returned id is the ROS subscriber's id.
  node->next_subscriber_id = 9;
  FakeSession session;
  const std::int32_t id = CreateSubscriberChannel<std_msgs::msg::Int32, qz_zenoh::Int32>(
      node, session, "/n", "qz/b/data/n", kQos);

  EXPECT_EQ(id, 9);
  EXPECT_EQ(session.calls, Calls{"DeclarePublisher qz/b/data/n"});
  EXPECT_EQ(node->calls, Calls{"AddSubscriber /n -> 9"});
  // The relay holds the session, not the node.
  EXPECT_EQ(node.use_count(), 1);

  // Int32 -1 is serialized as a ten-byte varint, because protobuf sign-extends negative int32
  // values to 64 bits.
  node->Deliver(9, std_msgs::msg::Int32{-1});
  ASSERT_EQ(session.puts.size(), 1u);
  EXPECT_EQ(session.puts[0].key, "qz/b/data/n");
  EXPECT_EQ(to_hex(session.puts[0].bytes), "08 FF FF FF FF FF FF FF FF FF 01");
}

TEST(SubscriberChannel, RejectedSubscriptionReleasesOnlyItsOwnUse) {
  auto node = std::make_shared<FakeNode>();
  node->fail_add = true;
  FakeSession session;
  EXPECT_THROW((CreateSubscriberChannel<std_msgs::msg::Bool, qz_zenoh::Bool>(node, session, "1x",
                                                                             "k", kQos)),
               std::runtime_error);
  // The declaration made for this channel is undone exactly once when the ROS subscriber is
  // refused.
  EXPECT_EQ(session.calls, (Calls{"DeclarePublisher k", "UndeclarePublisher k"}));
}

TEST(SubscriberChannel, FailedDeclarationCreatesNothing) {
  auto node = std::make_shared<FakeNode>();
  FakeSession session;
  // The publisher declaration throws first, so the ROS side is never reached.
  session.fail_declare = true;
  EXPECT_THROW((CreateSubscriberChannel<std_msgs::msg::Bool, qz_zenoh::Bool>(node, session, "/b",
                                                                             "k", kQos)),
               std::runtime_error);
  EXPECT_EQ(session.calls, Calls{"DeclarePublisher k"});
  EXPECT_TRUE(node->calls.empty());
}

// Point and Vector3 channels put the same bytes and accept the same ones.
TEST(Channels, PointAndVector3ShareTheWireVector3) {
  // Both ROS types are paired with qz_zenoh::Vector3 here, as in the builtin registrations.
  auto node = std::make_shared<FakeNode>();
  FakeSession session;
  const std::int32_t point_id =
      CreateSubscriberChannel<geometry_msgs::msg::Point, qz_zenoh::Vector3>(node, session, "/p",
                                                                            "kp", kQos);
  const std::int32_t vector_id =
      CreateSubscriberChannel<geometry_msgs::msg::Vector3, qz_zenoh::Vector3>(node, session, "/v",
                                                                              "kv", kQos);
  node->Deliver(point_id, geometry_msgs::msg::Point{1.0, 2.0, 3.0});
  node->Deliver(vector_id, geometry_msgs::msg::Vector3{1.0, 2.0, 3.0});
  ASSERT_EQ(session.puts.size(), 2u);
  // Equal bytes show that Point and Vector3 go through the same wire message.
  EXPECT_EQ(session.puts[0].bytes, session.puts[1].bytes);

  CreatePublisherChannel<geometry_msgs::msg::Point, qz_zenoh::Vector3>(node, session, "/p", "kp",
                                                                       kQos);
  CreatePublisherChannel<geometry_msgs::msg::Vector3, qz_zenoh::Vector3>(node, session, "/v", "kv",
                                                                         kQos);
  // The Point's bytes are fed to both keys, which shows each ROS type can be rebuilt from the
  // other's output.
  session.subscriptions.at("kp")(session.puts[0].bytes);
  session.subscriptions.at("kv")(session.puts[0].bytes);
  ASSERT_EQ(node->published.size(), 2u);
  EXPECT_EQ(std::any_cast<const geometry_msgs::msg::Point&>(node->published[0]),
            (geometry_msgs::msg::Point{1.0, 2.0, 3.0}));
  EXPECT_EQ(std::any_cast<const geometry_msgs::msg::Vector3&>(node->published[1]),
            (geometry_msgs::msg::Vector3{1.0, 2.0, 3.0}));
}

}  // namespace
}  // namespace QzRos2Bridge
