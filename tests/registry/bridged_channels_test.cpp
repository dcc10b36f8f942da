// The registry's factories with the real node and the real session: a peer
// on Zenoh and a peer node on ROS at the two ends of shared data keys.
// Starts DDS participants: runs in its own loopback-only namespace.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <rclcpp/rclcpp.hpp>
#include <zenoh.hxx>

#include "SessionTestPeer.hpp"
#include "TypeRegistry.hpp"

namespace QzRos2Bridge {
namespace {

using session_test::Eventually;
using session_test::Inbox;

std::string StringPayload(const std::string& text) {
  qz_zenoh::String wire;
  wire.set_value(text);
  return wire.SerializeAsString();
}

class BridgedChannels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rclcpp::init(0, nullptr); }
  static void TearDownTestSuite() { rclcpp::shutdown(); }

  void SetUp() override {
    RegisterBuiltinTypes(registry);
    qz_zenoh::BridgeInfo info;
    info.set_bridge_id("test");
    session.SetInfo(info);
    const int port = session_test::FreePort();
    ASSERT_TRUE(session.Start(session_test::ListenConfig(port)));
    peer = std::make_unique<session_test::TestPeer>(port);
    node = std::make_shared<QzRosNode>();
    ros_peer = std::make_shared<rclcpp::Node>("ros_peer");
    executor.add_node(node);
    executor.add_node(ros_peer);
    // Rounds with a stop flag rather than spin() and cancel(): a cancel that
    // comes before spin() has begun would be lost.
    spinner = std::thread([this] {
      while (!stop_spinning) {
        executor.spin_once(std::chrono::milliseconds(10));
      }
    });
  }

  void TearDown() override {
    stop_spinning = true;
    if (spinner.joinable()) {
      spinner.join();
    }
    peer.reset();
    session.Stop();
  }

  std::string DataKey(const std::string& topic) { return session.GetKeyPrefix() + "/data" + topic; }

  TypeRegistry registry;
  ZenohSession session;
  std::unique_ptr<session_test::TestPeer> peer;
  std::shared_ptr<QzRosNode> node;
  std::shared_ptr<rclcpp::Node> ros_peer;
  rclcpp::executors::SingleThreadedExecutor executor;
  std::atomic<bool> stop_spinning{false};
  std::thread spinner;
  const qz_zenoh::Ros2QoSConfig qos{};
};

// Removing the channel that receives a shared key's samples hands the key
// to the other channel instead of silencing it.
TEST_F(BridgedChannels, SecondPublisherChannelTakesOverTheKey) {
  auto at_ros = std::make_shared<Inbox<std::string>>();
  auto subscription = ros_peer->create_subscription<std_msgs::msg::String>(
      "/chat", rclcpp::QoS(10), [at_ros](const std::shared_ptr<std_msgs::msg::String>& message) {
        at_ros->push(message->data);
      });
  const std::string key = DataKey("/chat");
  const std::int32_t first =
      registry.CreatePublisher("std_msgs/msg/String", node, session, "/chat", key, qos);
  const std::int32_t second =
      registry.CreatePublisher("std_msgs/msg/String", node, session, "/chat", key, qos);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  ASSERT_TRUE(peer->PutUntil(key, StringPayload("a"), [&] { return at_ros->size() > 0; }));

  node->RemovePublisher(first);
  session.RemoveSubscription(key, first);
  const auto arrived_b = [&] {
    const auto items = at_ros->items();
    return std::find(items.begin(), items.end(), "b") != items.end();
  };
  EXPECT_TRUE(peer->PutUntil(key, StringPayload("b"), arrived_b));
}

// Both relays of a shared key put each ROS message; one removal leaves the
// other channel putting through the key's publisher.
TEST_F(BridgedChannels, SubscriberChannelsShareTheKeysPublisher) {
  const std::string key = DataKey("/out");
  auto at_peer = std::make_shared<Inbox<std::string>>();
  peer->Subscribe(key, at_peer);
  const std::int32_t first =
      registry.CreateSubscriber("std_msgs/msg/String", node, session, "/out", key, qos);
  const std::int32_t second =
      registry.CreateSubscriber("std_msgs/msg/String", node, session, "/out", key, qos);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  auto publisher = ros_peer->create_publisher<std_msgs::msg::String>("/out", rclcpp::QoS(10));
  const auto count_of = [&](const std::string& text) {
    const auto items = at_peer->items();
    return std::count(items.begin(), items.end(), StringPayload(text));
  };
  // Repeat until both subscriptions and the peer have matched.
  ASSERT_TRUE(Eventually([&] {
    publisher->publish(std_msgs::msg::String{"x"});
    return Eventually([&] { return count_of("x") >= 2; }, std::chrono::milliseconds(50));
  }));

  node->RemoveSubscriber(first);
  session.UndeclarePublisher(key);
  publisher->publish(std_msgs::msg::String{"y"});
  EXPECT_TRUE(Eventually([&] { return count_of("y") >= 1; }));
}

TEST_F(BridgedChannels, RefusedDataKeyLeavesNoPublisherBehind) {
  try {
    registry.CreatePublisher("std_msgs/msg/Bool", node, session, "/ok", "qz/test/data//ok", qos);
    FAIL() << "no exception";
  } catch (const zenoh::ZException& error) {
    EXPECT_NE(std::string(error.what()).find("Failed to construct KeyExpr from: qz/test/data//ok"),
              std::string::npos)
        << error.what();
  }
  // The publisher made before the refusal is gone again; its id stays used.
  EXPECT_THROW(node->Publish(0, std_msgs::msg::Bool{}), std::invalid_argument);
  EXPECT_EQ(
      registry.CreatePublisher("std_msgs/msg/Bool", node, session, "/ok", DataKey("/ok"), qos), 1);
}

}  // namespace
}  // namespace QzRos2Bridge
