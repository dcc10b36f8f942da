// Every builtin type through a real node of the ROS layer, both directions,
// with the session replaced by a recorder. Runs in its own network namespace.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <rclcpp/rclcpp.hpp>

#include "BuiltinTypes.hpp"
#include "ChannelFactories.hpp"
#include "FakeBridge.hpp"
#include "QzRosNode.hpp"
#include "SampleMessages.hpp"

namespace QzRos2Bridge {
namespace {

using test::FakeSession;

// Repeats `act` and spins until `done`, for at most ten seconds: a message
// sent before discovery has matched the two ends is simply lost.
bool SpinUntil(rclcpp::Executor& executor, const std::function<bool()>& done,
               const std::function<void()>& act) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // A signal shuts ROS down: stop waiting then too.
  while (std::chrono::steady_clock::now() < deadline && rclcpp::ok()) {
    act();
    for (int i = 0; i < 10 && !done(); ++i) {
      executor.spin_some();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done()) {
      return true;
    }
  }
  return false;
}

template <typename RosT, typename ProtoT>
std::string WireBytesOf(const RosT& message) {
  ProtoT wire;
  ToProto(message, wire);
  return wire.SerializeAsString();
}

class RosChannels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rclcpp::init(0, nullptr); }
  static void TearDownTestSuite() { rclcpp::shutdown(); }

  void SetUp() override {
    node = std::make_shared<QzRosNode>();
    peer = std::make_shared<rclcpp::Node>("peer");
    executor.add_node(node);
    executor.add_node(peer);
  }

  std::shared_ptr<QzRosNode> node;
  std::shared_ptr<rclcpp::Node> peer;
  FakeSession session;
  rclcpp::executors::SingleThreadedExecutor executor;
  const qz_zenoh::Ros2QoSConfig qos{};
};

// For each builtin pair: a payload relayed into ROS reaches a peer
// subscription, and a peer message reaches the session as the wire bytes.
struct RelayEveryType {
  std::shared_ptr<QzRosNode> node;
  std::shared_ptr<rclcpp::Node> peer;
  FakeSession& session;
  rclcpp::Executor& executor;
  int index = 0;

  template <typename RosT, typename ProtoT>
  void Register(const std::string& type_name) {
    if (::testing::Test::HasFatalFailure()) {
      return;  // one broken direction would otherwise cost ten seconds per type
    }
    SCOPED_TRACE(type_name);
    const std::string topic = "/t" + std::to_string(index++);
    const std::string key = "qz/test/data" + topic;
    const qz_zenoh::Ros2QoSConfig qos{};
    const RosT sample = test::Sample<RosT>();

    std::vector<RosT> received;
    auto subscription = peer->create_subscription<RosT>(
        topic, rclcpp::QoS(10),
        [&received](std::shared_ptr<RosT> message) { received.push_back(*message); });
    const std::int32_t publisher_id = CreatePublisherChannel<RosT, ProtoT, QzRosNode, FakeSession>(
        node, session, topic, key, qos);
    const std::string payload = WireBytesOf<RosT, ProtoT>(sample);
    ASSERT_TRUE(SpinUntil(
        executor, [&] { return !received.empty(); },
        [&] { session.subscriptions.at(key)(payload); }));
    RosT arrived = received.front();
    if constexpr (requires { arrived.header.stamp; }) {
      EXPECT_GT(arrived.header.stamp.sec, 0) << "stamp not from the node clock";
      arrived.header.stamp = sample.header.stamp;
    }
    // Back onto the wire it gives the payload it came from.
    EXPECT_EQ((WireBytesOf<RosT, ProtoT>(arrived)), payload);

    const std::size_t puts_before = session.puts.size();
    auto publisher = peer->create_publisher<RosT>(topic + "_out", rclcpp::QoS(10));
    CreateSubscriberChannel<RosT, ProtoT, QzRosNode, FakeSession>(node, session, topic + "_out",
                                                                  key + "_out", qos);
    ASSERT_TRUE(SpinUntil(
        executor, [&] { return session.puts.size() > puts_before; },
        [&] { publisher->publish(sample); }));
    EXPECT_EQ(session.puts.back().key, key + "_out");
    EXPECT_EQ(session.puts.back().bytes, payload);
    node->RemovePublisher(publisher_id);
  }
};

TEST_F(RosChannels, EveryBuiltinTypeTravelsBothWays) {
  RelayEveryType relay{node, peer, session, executor};
  RegisterBuiltinTypesIn(relay);
  EXPECT_EQ(relay.index, 27);
}

TEST_F(RosChannels, SampleAfterThePublisherWasRemovedReportsTheNodesText) {
  const std::int32_t id =
      CreatePublisherChannel<std_msgs::msg::Bool, qz_zenoh::Bool, QzRosNode, FakeSession>(
          node, session, "/gone", "qz/test/data/gone", qos);
  node->RemovePublisher(id);
  ::testing::internal::CaptureStderr();
  session.subscriptions.at("qz/test/data/gone")("");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Bridge] publish error [" +
                                                          std::to_string(id) + "]: Publisher ID " +
                                                          std::to_string(id) + " not found\n");
}

}  // namespace
}  // namespace QzRos2Bridge
