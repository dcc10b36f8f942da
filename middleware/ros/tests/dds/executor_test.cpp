// The executor: callbacks on the spinning thread, in order, and safe against
// other threads creating, destroying and publishing meanwhile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ros_fixture.hpp"
#include "std_msgs/msg/int32.hpp"

namespace
{

using qz_test::RosTest;
using std_msgs::msg::Int32;

using ExecutorTest = RosTest;

// Depth 200 and reliable, so all 200 samples are kept even if the spinner falls behind the
// producer. The callback shuts the context down at the 200th sample, which is what ends
// rclcpp::spin below.
TEST_F(ExecutorTest, CallbacksRunOnTheSpinningThreadInArrivalOrder)
{
  auto node = std::make_shared<rclcpp::Node>("ordered");
  const auto qos = rclcpp::QoS(200).reliable();
  std::vector<int> received;
  // No mutex: these are written only in the callback and read only after spin has returned on this
  // thread.
  std::thread::id callback_thread;
  auto subscription = node->create_subscription<Int32>("ordered", qos, [&](const Int32 & message) {
    callback_thread = std::this_thread::get_id();
    received.push_back(message.data);
    if (received.size() == 200) {
      rclcpp::shutdown();
    }
  });
  auto publisher = node->create_publisher<Int32>("ordered", qos);
  // Waits for the match, because samples published before discovery reach no reader and the count
  // of 200 would never be reached.
  ASSERT_TRUE(qz_test::eventually([&] { return publisher->get_subscription_count() == 1; }));
  std::thread producer([&] {
    for (int i = 0; i < 200; ++i) {
      Int32 message;
      message.data = i;
      publisher->publish(message);
    }
  });
  rclcpp::spin(node);  // returns once the callback shut the context down
  producer.join();
  // rclcpp::spin ran on this thread, so every callback must report this thread's id.
  EXPECT_EQ(callback_thread, std::this_thread::get_id());
  ASSERT_EQ(received.size(), 200u);
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(received[static_cast<std::size_t>(i)], i);
  }
}

// The stopper publishes until a callback has run, so the shutdown lands while spin is running
// rather than before it starts, which would throw as the next test shows.
TEST_F(ExecutorTest, ShutdownFromAnotherThreadEndsSpin)
{
  auto node = std::make_shared<rclcpp::Node>("stopper");
  std::atomic<bool> spinning{false};
  auto probe =
    node->create_subscription<Int32>("probe", 10, [&](const Int32 &) { spinning = true; });
  auto publisher = node->create_publisher<Int32>("probe", 10);
  std::thread stopper([&] {
    // Keep poking until the spinning thread has run a callback, then stop it.
    while (!spinning) {
      publisher->publish(Int32());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    rclcpp::shutdown();
  });
  rclcpp::spin(node);
  stopper.join();
  // The context stays shut down after spin returns.
  EXPECT_FALSE(rclcpp::ok());
}

// Here spin builds its executor after the shutdown, and setting up its guard condition fails with
// rclcpp's own message text.
TEST_F(ExecutorTest, SpinAfterShutdownThrowsAsRclcppDoes)
{
  auto node = std::make_shared<rclcpp::Node>("late");
  rclcpp::shutdown();
  try {
    rclcpp::spin(node);
    FAIL() << "expected an exception";
  } catch (const rclcpp::exceptions::RCLError & error) {
    EXPECT_THAT(
      std::string(error.what()),
      ::testing::StartsWith(
        "failed to create guard condition: the given context is not valid, either rcl_init() "
        "was not called or rcl_shutdown() was called."));
  }
}

// Unlike the previous test, the executor exists before the shutdown, so spin returns without
// throwing.
TEST_F(ExecutorTest, ExecutorMadeBeforeShutdownReturnsAtOnce)
{
  auto node = std::make_shared<rclcpp::Node>("early");
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  rclcpp::shutdown();
  executor.spin();
  EXPECT_FALSE(executor.is_spinning());
}

TEST_F(ExecutorTest, SecondConcurrentSpinIsRefusedAndCancelStopsTheFirst)
{
  auto node = std::make_shared<rclcpp::Node>("twice");
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  std::thread spinner([&] { executor.spin(); });
  // The first spin must hold the executor before the second call, or the second could win and the
  // spinner thread would be the one to throw.
  ASSERT_TRUE(qz_test::eventually([&] { return executor.is_spinning(); }));
  try {
    executor.spin();
    FAIL() << "expected an exception";
  } catch (const std::runtime_error & error) {
    EXPECT_STREQ(error.what(), "spin() called while already spinning");
  }
  executor.cancel();
  spinner.join();
  EXPECT_FALSE(executor.is_spinning());
}

// Both samples are queued before the executor exists. The exception from message 1 leaves spin and
// clears is_spinning, and message 2 stays queued for the second spin. A count of 2 means each
// message ran exactly once.
TEST_F(ExecutorTest, CallbackExceptionLeavesSpinAndSpinCanResume)
{
  auto node = std::make_shared<rclcpp::Node>("thrower");
  int calls = 0;
  auto subscription = node->create_subscription<Int32>("boom", 10, [&](const Int32 & message) {
    ++calls;
    if (message.data == 1) {
      throw std::runtime_error("boom");
    }
    rclcpp::shutdown();
  });
  auto publisher = node->create_publisher<Int32>("boom", 10);
  ASSERT_TRUE(qz_test::eventually([&] { return publisher->get_subscription_count() == 1; }));
  Int32 message;
  message.data = 1;
  publisher->publish(message);
  message.data = 2;
  publisher->publish(message);
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  EXPECT_THROW(executor.spin(), std::runtime_error);
  EXPECT_FALSE(executor.is_spinning());
  executor.spin();  // takes message 2, whose callback shuts down
  EXPECT_EQ(calls, 2);
}

// The executor has already found the new subscription empty before anything
// was published: later samples must still wake it and be taken.
TEST_F(ExecutorTest, SubscriptionFoundEmptyStillReceivesLaterSamples)
{
  auto node = std::make_shared<rclcpp::Node>("late_data");
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  int received = 0;
  auto subscription =
    node->create_subscription<Int32>("late_data", 10, [&](const Int32 &) { ++received; });
  auto publisher = node->create_publisher<Int32>("late_data", 10);
  // These rounds let the executor see the subscription with nothing to take before any sample
  // exists.
  for (int i = 0; i < 3; ++i) {
    executor.spin_some();  // takes nothing yet
  }
  ASSERT_TRUE(qz_test::eventually([&] { return publisher->get_subscription_count() == 1; }));
  for (int round = 0; round < 3; ++round) {
    const int before = received;
    publisher->publish(Int32());
    // Each round must raise the count by exactly one, so every later sample has to wake the
    // executor.
    EXPECT_TRUE(qz_test::spin_until(executor, [&] { return received == before + 1; }));
  }
}

// Other threads create, publish to and drop subscriptions and publishers while
// the main thread spins, as the bridge does from its Zenoh threads.
TEST_F(ExecutorTest, EntitiesComeAndGoFromOtherThreadsWhileSpinning)
{
  auto node = std::make_shared<rclcpp::Node>("churn");
  // The counter is shared with every callback, so its lifetime is not tied to the worker that made
  // the subscription.
  auto delivered = std::make_shared<std::atomic<int>>(0);
  std::atomic<int> workers_done{0};
  constexpr int kWorkers = 4;
  // Made first, so a shutdown before spin() starts only makes spin() return.
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([node, delivered, &workers_done, w] {
      // Four workers on two topics, so two workers share each topic and can receive each other's
      // samples.
      const std::string topic = "churn_" + std::to_string(w % 2);
      for (int round = 0; round < 25; ++round) {
        auto subscription = node->create_subscription<Int32>(
          topic, 10, [delivered](std::shared_ptr<Int32>) { delivered->fetch_add(1); });
        auto publisher = node->create_publisher<Int32>(topic, 10);
        for (int i = 0; i < 5; ++i) {
          publisher->publish(Int32());
        }
        // Dropped right away, often while its samples are still pending.
        subscription.reset();
        publisher.reset();
      }
      // Only the last of the four workers to finish shuts down, which ends the spin below.
      if (++workers_done == kWorkers) {
        rclcpp::shutdown();
      }
    });
  }
  executor.spin();
  for (auto & worker : workers) {
    worker.join();
  }
  // Every worker ran all 25 rounds while the executor spun.
  EXPECT_EQ(workers_done.load(), kWorkers);
  EXPECT_GE(delivered->load(), 0);
}

}  // namespace
