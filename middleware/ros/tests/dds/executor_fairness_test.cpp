// The executor serves its readers in turn: one reader fed faster than its
// callback keeps up with must not keep the spinning thread from the others,
// whose histories would overflow meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ros_fixture.hpp"
#include "std_msgs/msg/int32.hpp"

namespace
{

using std_msgs::msg::Int32;

// 50 Hz into a reliable keep-last 10 reader: it overflows only when the
// executor leaves it alone for 200 ms.
constexpr int kPacedCount = 50;
constexpr auto kPacedPeriod = std::chrono::milliseconds(20);
// Flood samples come in bursts of kFloodBurst a millisecond, ten times what
// the callbacks take, and ten callbacks outlast a pause between bursts: the
// flooded reader's history is never empty. A round of the fair executor
// still ends well within the paced reader's 200 ms, even on a loaded machine.
constexpr auto kFloodCallbackCost = std::chrono::microseconds(500);
constexpr int kFloodBurst = 20;

struct FloodCase
{
  const char * name;
  bool flooded_reader_first;  // created (or its node added) before the paced one
  bool separate_nodes;
  std::size_t flood_depth;
};

void PrintTo(const FloodCase & flood, std::ostream * out)
{
  *out << flood.name;
}

using ExecutorBacklogTest = qz_test::RosTest;

class ExecutorFairnessTest : public qz_test::RosTest,
                             public ::testing::WithParamInterface<FloodCase>
{
};

TEST_P(ExecutorFairnessTest, PacedReaderKeepsEverySampleBesideAFloodedOne)
{
  const FloodCase & flood = GetParam();
  auto paced_node = std::make_shared<rclcpp::Node>("paced");
  auto flood_node = flood.separate_nodes ? std::make_shared<rclcpp::Node>("flood") : paced_node;
  rclcpp::executors::SingleThreadedExecutor executor;
  if (flood.separate_nodes && flood.flooded_reader_first) {
    executor.add_node(flood_node);
  }
  executor.add_node(paced_node);
  if (flood.separate_nodes && !flood.flooded_reader_first) {
    executor.add_node(flood_node);
  }

  const auto flood_qos = rclcpp::QoS(flood.flood_depth).best_effort();
  const auto paced_qos = rclcpp::QoS(10).reliable();
  std::atomic<int> flood_taken{0};
  std::mutex paced_mutex;
  std::vector<int> paced_received;
  const auto make_flooded = [&] {
    return flood_node->create_subscription<Int32>("flood", flood_qos, [&](const Int32 &) {
      std::this_thread::sleep_for(kFloodCallbackCost);
      ++flood_taken;
    });
  };
  const auto make_paced = [&] {
    return paced_node->create_subscription<Int32>("paced", paced_qos, [&](const Int32 & message) {
      std::lock_guard<std::mutex> lock(paced_mutex);
      paced_received.push_back(message.data);
    });
  };
  rclcpp::Subscription<Int32>::SharedPtr flooded;
  rclcpp::Subscription<Int32>::SharedPtr paced;
  if (flood.flooded_reader_first) {
    flooded = make_flooded();
    paced = make_paced();
  } else {
    paced = make_paced();
    flooded = make_flooded();
  }
  auto flood_publisher = flood_node->create_publisher<Int32>("flood", flood_qos);
  auto paced_publisher = paced_node->create_publisher<Int32>("paced", paced_qos);
  ASSERT_TRUE(qz_test::eventually([&] {
    return flood_publisher->get_subscription_count() == 1 &&
           paced_publisher->get_subscription_count() == 1;
  }));

  std::thread spinner([&] { executor.spin(); });
  std::atomic<bool> flooding{true};
  // Bursts that refill the flooded history faster than its callbacks drain
  // it, with pauses that keep the writer from hogging the history's lock.
  std::thread flooder([&] {
    while (flooding) {
      for (int i = 0; i < kFloodBurst; ++i) {
        flood_publisher->publish(Int32());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const auto paced_count = [&] {
    std::lock_guard<std::mutex> lock(paced_mutex);
    return paced_received.size();
  };
  const bool flood_running = qz_test::eventually([&] { return flood_taken > 10; });
  if (flood_running) {
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < kPacedCount; ++i) {
      Int32 message;
      message.data = i;
      paced_publisher->publish(message);
      next += kPacedPeriod;
      std::this_thread::sleep_until(next);
    }
    // Still under flood: the last samples must arrive without it stopping.
    qz_test::eventually(
      [&] { return paced_count() == kPacedCount; }, std::chrono::milliseconds(2000));
  }
  flooding = false;
  flooder.join();
  executor.cancel();
  spinner.join();

  ASSERT_TRUE(flood_running);
  std::string missing;
  for (int i = 0; i < kPacedCount; ++i) {
    if (std::find(paced_received.begin(), paced_received.end(), i) == paced_received.end()) {
      missing += ' ';
      missing += std::to_string(i);
    }
  }
  EXPECT_EQ(missing, "") << "paced samples lost";
  EXPECT_TRUE(std::is_sorted(paced_received.begin(), paced_received.end()));
  EXPECT_EQ(paced_received.size(), static_cast<std::size_t>(kPacedCount));
}

// A backlog larger than one round's share, with no sample arriving after it:
// the rounds that follow must take the rest without a new notification.
TEST_F(ExecutorBacklogTest, BacklogBeyondOneShareIsTakenWithoutNewNotifications)
{
  constexpr int kBacklog = 300;
  auto node = std::make_shared<rclcpp::Node>("backlog");
  const auto qos = rclcpp::QoS(kBacklog).reliable();
  std::atomic<int> received{0};
  auto subscription =
    node->create_subscription<Int32>("backlog", qos, [&](const Int32 &) { ++received; });
  auto publisher = node->create_publisher<Int32>("backlog", qos);
  ASSERT_TRUE(qz_test::eventually([&] { return publisher->get_subscription_count() == 1; }));
  for (int i = 0; i < kBacklog; ++i) {
    publisher->publish(Int32());
  }
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  executor.spin_some();
  EXPECT_EQ(received.load(), kBacklog);

  for (int i = 0; i < kBacklog; ++i) {
    publisher->publish(Int32());
  }
  std::thread spinner([&] { executor.spin(); });
  EXPECT_TRUE(qz_test::eventually([&] { return received == 2 * kBacklog; }));
  executor.cancel();
  spinner.join();
}

INSTANTIATE_TEST_SUITE_P(
  FloodedReaders, ExecutorFairnessTest,
  ::testing::Values(
    FloodCase{"FloodedFirst", true, false, 10}, FloodCase{"PacedFirst", false, false, 10},
    FloodCase{"FloodedNodeFirst", true, true, 10}, FloodCase{"PacedNodeFirst", false, true, 10},
    FloodCase{"DeepFloodedHistory", true, false, 1000}),
  [](const ::testing::TestParamInfo<FloodCase> & info) { return std::string(info.param.name); });

}  // namespace
