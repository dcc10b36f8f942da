// A node in one process: names, topics, publishers and subscriptions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "ros_fixture.hpp"
#include "std_msgs/msg/bool.hpp"
#include "std_msgs/msg/int32.hpp"
#include "std_msgs/msg/string.hpp"

namespace
{

using qz_test::RosTest;
using std_msgs::msg::Int32;

using NodeTest = RosTest;

// A namespace given without a leading slash is normalised to "/robot", and the logger name joins
// namespace and node with a dot.
TEST_F(NodeTest, NamesAndResolvedTopicNames)
{
  auto node = std::make_shared<rclcpp::Node>("talker", "robot");
  EXPECT_STREQ(node->get_name(), "talker");
  EXPECT_STREQ(node->get_namespace(), "/robot");
  EXPECT_STREQ(node->get_fully_qualified_name(), "/robot/talker");
  EXPECT_STREQ(node->get_logger().get_name(), "robot.talker");

  // Covers a relative name, an absolute name, "~" for the node's fully qualified name, and
  // "{node}" substituted with the node name.
  const std::vector<std::pair<std::string, std::string>> topics = {
    {"chatter", "/robot/chatter"},
    {"/chatter", "/chatter"},
    {"~/state", "/robot/talker/state"},
    {"{node}/x", "/robot/talker/x"}};
  for (const auto & [given, resolved] : topics) {
    // Publishers and subscriptions must resolve each name the same way.
    EXPECT_STREQ(node->create_publisher<Int32>(given, 10)->get_topic_name(), resolved.c_str());
    EXPECT_STREQ(
      node->create_subscription<Int32>(given, 10, [](const Int32 &) {})->get_topic_name(),
      resolved.c_str());
  }
}

// "a//b" contains an empty token and "1abc" starts with a digit; both are rejected with rclcpp's
// own exception type rather than a generic error.
TEST_F(NodeTest, InvalidTopicNamesThrowRclcppsError)
{
  auto node = std::make_shared<rclcpp::Node>("talker");
  EXPECT_THROW(
    node->create_publisher<Int32>("a//b", 10), rclcpp::exceptions::InvalidTopicNameError);
  EXPECT_THROW(
    node->create_subscription<Int32>("1abc", 10, [](const Int32 &) {}),
    rclcpp::exceptions::InvalidTopicNameError);
  // The node keeps working afterwards.
  EXPECT_NO_THROW(node->create_publisher<Int32>("fine", 10));
}

// The String publisher keeps the topic alive with that type, so a second type on the same name
// throws an RCLError whose message names the DDS topic 'rt/shared'.
TEST_F(NodeTest, OneTopicNameCannotCarryTwoTypes)
{
  auto node = std::make_shared<rclcpp::Node>("talker");
  auto strings = node->create_publisher<std_msgs::msg::String>("shared", 10);
  try {
    node->create_publisher<Int32>("shared", 10);
    // Reached only if the Int32 publisher was created without throwing.
    FAIL() << "expected an exception";
  } catch (const rclcpp::exceptions::RCLError & error) {
    EXPECT_THAT(
      std::string(error.what()),
      ::testing::StartsWith("could not create publisher: topic 'rt/shared'"));
  }
  // The same type again is fine.
  EXPECT_NO_THROW(node->create_subscription<std_msgs::msg::String>(
    "shared", 10, [](const std_msgs::msg::String &) {}));
}

// The returned base pointers must point to the concrete template types, so a cast to the wrong
// message type yields null.
TEST_F(NodeTest, TypedPublisherIsReachedByDynamicCast)
{
  auto node = std::make_shared<rclcpp::Node>("talker");
  std::shared_ptr<rclcpp::PublisherBase> base =
    node->create_publisher<std_msgs::msg::String>("cast", 10);
  EXPECT_NE(std::dynamic_pointer_cast<rclcpp::Publisher<std_msgs::msg::String>>(base), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<rclcpp::Publisher<std_msgs::msg::Bool>>(base), nullptr);
  std::shared_ptr<rclcpp::SubscriptionBase> sub =
    node->create_subscription<Int32>("cast_sub", 10, [](std::shared_ptr<Int32>) {});
  EXPECT_NE(std::dynamic_pointer_cast<rclcpp::Subscription<Int32>>(sub), nullptr);
}

// Four subscriptions with different callback signatures share one topic; a single publish must
// reach each one. The order of callbacks is not fixed, hence the sort.
TEST_F(NodeTest, EveryCallbackFormReceivesTheMessage)
{
  auto node = std::make_shared<rclcpp::Node>("forms");
  std::vector<std::string> seen;
  const auto qos = rclcpp::QoS(10);
  auto a = node->create_subscription<Int32>("forms", qos, [&](std::shared_ptr<Int32> m) {
    seen.push_back("shared " + std::to_string(m->data));
  });
  auto b = node->create_subscription<Int32>(
    "forms", qos, [&](const Int32 & m) { seen.push_back("ref " + std::to_string(m.data)); });
  auto c = node->create_subscription<Int32>("forms", qos, [&](std::unique_ptr<Int32> m) {
    seen.push_back("unique " + std::to_string(m->data));
  });
  auto d = node->create_subscription<Int32>("forms", qos, [&](const Int32::ConstSharedPtr & m) {
    seen.push_back("const shared " + std::to_string(m->data));
  });
  auto publisher = node->create_publisher<Int32>("forms", qos);
  // Waits for all four matches before publishing, because the default durability is volatile and a
  // subscription that matched late would miss the message.
  ASSERT_TRUE(qz_test::eventually([&] { return publisher->get_subscription_count() == 4; }));
  auto message = std::make_unique<Int32>();
  message->data = 7;
  publisher->publish(std::move(message));

  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  ASSERT_TRUE(qz_test::spin_until(executor, [&] { return seen.size() == 4; }));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"const shared 7", "ref 7", "shared 7", "unique 7"}));
}

// Names are resolved per node: "counted" in /ns becomes /ns/counted, which is where the other node
// subscribed explicitly.
TEST_F(NodeTest, CountsPublishersAndSubscribersOnTheResolvedName)
{
  auto node = std::make_shared<rclcpp::Node>("census", "/ns");
  auto publisher = node->create_publisher<Int32>("counted", 10);
  auto other = std::make_shared<rclcpp::Node>("other");
  auto subscription = other->create_subscription<Int32>("/ns/counted", 10, [](const Int32 &) {});
  EXPECT_TRUE(qz_test::eventually([&] { return node->count_publishers("counted") == 1; }));
  EXPECT_TRUE(qz_test::eventually([&] { return node->count_subscribers("counted") == 1; }));
  EXPECT_EQ(other->count_subscribers("counted"), 0u);  // resolves to /counted
  publisher.reset();
  // Removing the publisher must eventually drop the count back to zero.
  EXPECT_TRUE(qz_test::eventually([&] { return node->count_publishers("counted") == 0; }));
}

TEST_F(NodeTest, ReliablePublisherWaitsForAcknowledgements)
{
  auto node = std::make_shared<rclcpp::Node>("acked");
  int received = 0;
  auto subscription =
    node->create_subscription<Int32>("acked", 10, [&](const Int32 &) { ++received; });
  auto publisher = node->create_publisher<Int32>("acked", 10);
  ASSERT_TRUE(qz_test::eventually([&] { return publisher->get_subscription_count() == 1; }));
  for (int i = 0; i < 5; ++i) {
    publisher->publish(Int32());
  }
  EXPECT_TRUE(publisher->wait_for_all_acked(std::chrono::seconds(10)));
  // Acknowledged means stored in the reader: all five are there to take.
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  // A single spin_some, with no polling, relies on all five samples already being stored in the
  // reader.
  executor.spin_some();
  EXPECT_EQ(received, 5);
}

// After rclcpp::shutdown the context is no longer valid, yet publishing neither throws nor fails
// the test.
TEST_F(NodeTest, PublishingAfterShutdownIsSilent)
{
  auto node = std::make_shared<rclcpp::Node>("late");
  auto publisher = node->create_publisher<Int32>("after", 10);
  rclcpp::shutdown();
  EXPECT_NO_THROW(publisher->publish(Int32()));
}

// Creating a node on a shut-down context throws an RCLError, and its message must come from
// guard-condition creation.
TEST_F(NodeTest, NodeAfterShutdownIsRefused)
{
  rclcpp::shutdown();
  try {
    rclcpp::Node node("late");
    FAIL() << "expected an exception";
  } catch (const rclcpp::exceptions::RCLError & error) {
    EXPECT_THAT(
      std::string(error.what()),
      ::testing::StartsWith("failed to create guard condition: the given context is not valid"));
  }
}

// The node's clock uses ROS time, and reading it gives a positive value.
TEST_F(NodeTest, NodeTimeIsRosTime)
{
  auto node = std::make_shared<rclcpp::Node>("clock");
  const rclcpp::Time now = node->now();
  EXPECT_EQ(now.get_clock_type(), RCL_ROS_TIME);
  EXPECT_GT(now.nanoseconds(), 0);
}

}  // namespace
