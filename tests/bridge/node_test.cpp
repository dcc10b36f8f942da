/*
 * Tests the bridge's ROS 2 node. ToRclcppQoS turns text QoS settings into rclcpp QoS. QzRosNode
 * hands out publisher and subscriber ids from separate counters, keeps each kind in its own table,
 * and reports publish failures as invalid_argument naming the id. rclcpp is initialised once for
 * the fixture suite, while each test gets a fresh node, so ids restart at zero in every test.
 * Removing an unknown id is quiet, but publishing to one throws.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>

#include <rclcpp/rclcpp.hpp>
#include <std_msgs/msg/bool.hpp>
#include <std_msgs/msg/string.hpp>

#include "QzRosNode.hpp"

namespace {

using qz_zenoh::Ros2QoSConfig;
using QzRos2Bridge::QzRosNode;
using QzRos2Bridge::ToRclcppQoS;

TEST(ToRclcppQoSTest, MapsEachFieldByItsExactText) {
  using rclcpp::DurabilityPolicy;
  using rclcpp::ReliabilityPolicy;
  // Each row pairs text settings and a depth with the rclcpp values they must produce.
  struct Case {
    const char* reliability;
    const char* durability;
    std::int32_t depth;
    ReliabilityPolicy want_reliability;
    DurabilityPolicy want_durability;
    std::size_t want_depth;
  };
  // Only the exact lowercase words match: upper case, stray spaces or empty text fall back to best
  // effort and volatile. A depth of zero or below becomes 10 (0, -1 and INT_MIN all give 10),
  // while 5 and INT_MAX pass through unchanged.
  const Case cases[] = {
      {"reliable", "volatile", 1, ReliabilityPolicy::Reliable, DurabilityPolicy::Volatile, 1},
      {"reliable", "transient_local", INT_MAX, ReliabilityPolicy::Reliable,
       DurabilityPolicy::TransientLocal, static_cast<std::size_t>(INT_MAX)},
      {"best_effort", "transient_local", 0, ReliabilityPolicy::BestEffort,
       DurabilityPolicy::TransientLocal, 10},
      {"", "", -1, ReliabilityPolicy::BestEffort, DurabilityPolicy::Volatile, 10},
      {"RELIABLE", "TRANSIENT_LOCAL", INT_MIN, ReliabilityPolicy::BestEffort,
       DurabilityPolicy::Volatile, 10},
      {"reliable ", " transient_local", 5, ReliabilityPolicy::BestEffort,
       DurabilityPolicy::Volatile, 5},
  };
  for (const Case& c : cases) {
    // Labels a failing row with its inputs, since one test runs every row.
    SCOPED_TRACE(std::string(c.reliability) + "/" + c.durability + "/" + std::to_string(c.depth));
    const rclcpp::QoS qos = ToRclcppQoS(Ros2QoSConfig{c.reliability, c.durability, c.depth});
    // History is keep-last for every row, whatever the inputs.
    EXPECT_EQ(qos.history(), rclcpp::HistoryPolicy::KeepLast);
    EXPECT_EQ(qos.depth(), c.want_depth);
    EXPECT_EQ(qos.reliability(), c.want_reliability);
    EXPECT_EQ(qos.durability(), c.want_durability);
  }
}

class QzRosNodeTest : public ::testing::Test {
 protected:
  // rclcpp::init runs once before any node of the suite exists, and shutdown runs after the last
  // test.
  static void SetUpTestSuite() { rclcpp::init(0, nullptr); }
  static void TearDownTestSuite() { rclcpp::shutdown(); }

  // A new node per test, so publisher and subscriber counters start again at zero.
  void SetUp() override { node = std::make_shared<QzRosNode>(); }

  // Passes only when Publish throws invalid_argument with exactly this text; any other exception
  // type escapes and fails the test.
  void ExpectPublishFails(std::int32_t id, const std::string& text) {
    try {
      node->Publish(id, std_msgs::msg::String());
      ADD_FAILURE() << "publish on id " << id << " succeeded";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), text);
    }
  }

  std::shared_ptr<QzRosNode> node;
  // Default-constructed settings shared by every add call in these tests.
  Ros2QoSConfig qos;
};

TEST_F(QzRosNodeTest, IsNamedQzbridgeInTheRootNamespace) {
  EXPECT_EQ(node->get_name(), std::string("qzbridge"));
  EXPECT_EQ(node->get_namespace(), std::string("/"));
}

TEST_F(QzRosNodeTest, EachKindCountsFromZeroOnItsOwn) {
  // Publishers take 0 and 1 while the first subscriber still gets 0, so the two counters are
  // separate.
  EXPECT_EQ(node->AddPublisher<std_msgs::msg::String>("/a", qos), 0);
  EXPECT_EQ(node->AddPublisher<std_msgs::msg::String>("/a", qos), 1);
  EXPECT_EQ(node->AddSubscriber<std_msgs::msg::String>(
                "/a", [](const std_msgs::msg::String&) {}, qos),
            0);
  // Two publishers on one topic are two entries: removing one leaves the other.
  node->RemovePublisher(0);
  EXPECT_NO_THROW(node->Publish(1, std_msgs::msg::String()));
}

TEST_F(QzRosNodeTest, RejectedTopicUsesUpItsId) {
  EXPECT_EQ(node->AddPublisher<std_msgs::msg::String>("/ok", qos), 0);
  EXPECT_ANY_THROW(node->AddPublisher<std_msgs::msg::String>("a//b", qos));
  // The add that threw on a bad topic name still used up id 1: the next publisher gets 2, and
  // nothing was stored under 1.
  EXPECT_EQ(node->AddPublisher<std_msgs::msg::String>("/ok2", qos), 2);
  ExpectPublishFails(1, "Publisher ID 1 not found");

  EXPECT_ANY_THROW(node->AddSubscriber<std_msgs::msg::String>(
      "bad topic", [](const std_msgs::msg::String&) {}, qos));
  // The same holds for subscribers: the rejected one used 0, so the next gets 1.
  EXPECT_EQ(node->AddSubscriber<std_msgs::msg::String>(
                "/ok", [](const std_msgs::msg::String&) {}, qos),
            1);
}

TEST_F(QzRosNodeTest, PublishFailuresNameTheId) {
  ExpectPublishFails(0, "Publisher ID 0 not found");
  // Negative ids are looked up like any other and reported with their sign.
  ExpectPublishFails(-7, "Publisher ID -7 not found");

  const std::int32_t id = node->AddPublisher<std_msgs::msg::String>("/s", qos);
  try {
    // A Bool sent through a String publisher is refused with its own message naming the id.
    node->Publish(id, std_msgs::msg::Bool());
    ADD_FAILURE() << "a Bool went out through a String publisher";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()), "Publisher ID 0 has incompatible message type");
  }
  // The wrong-type failure leaves the entry in place.
  EXPECT_NO_THROW(node->Publish(id, std_msgs::msg::String()));

  node->RemovePublisher(id);
  // After removal, publishing to the id gives the not-found message again.
  ExpectPublishFails(id, "Publisher ID 0 not found");
}

TEST_F(QzRosNodeTest, RemovesTouchOnlyTheirOwnTable) {
  node->AddPublisher<std_msgs::msg::String>("/p", qos);
  node->AddSubscriber<std_msgs::msg::String>(
      "/p", [](const std_msgs::msg::String&) {}, qos);
  node->RemoveSubscriber(0);
  node->RemoveSubscriber(0);  // second time: nothing
  // Removing an id that was never handed out is also silent.
  node->RemoveSubscriber(5);
  // The publisher that also has id 0 is untouched by the subscriber removals.
  EXPECT_NO_THROW(node->Publish(0, std_msgs::msg::String()));
  node->RemovePublisher(0);
  // A second publisher removal is silent too.
  node->RemovePublisher(0);
  ExpectPublishFails(0, "Publisher ID 0 not found");
}

TEST_F(QzRosNodeTest, DestroyingTheNodeReleasesWhatItStillHolds) {
  // The weak_ptr shows whether anything else still owns the node once the test's pointer drops.
  std::weak_ptr<QzRosNode> watch = node;
  node->AddPublisher<std_msgs::msg::String>("/d", qos);
  node->AddSubscriber<std_msgs::msg::String>(
      "/d", [](const std_msgs::msg::String&) {}, qos);
  node.reset();
  // Expired means the publisher and subscriber still registered did not keep the node alive.
  EXPECT_TRUE(watch.expired());
}

}  // namespace
