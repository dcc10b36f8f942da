// A fresh ROS context per test, and waiting for a condition with a generous
// limit (the limit catches hangs; nothing here measures speed).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "rclcpp/rclcpp.hpp"

namespace qz_test
{

class RosTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const char * argv[] = {"qz_ros_dds_test"};
    rclcpp::init(1, argv);
  }
  void TearDown() override
  {
    rclcpp::shutdown();
  }
};

inline bool eventually(
  const std::function<bool()> & condition,
  std::chrono::milliseconds limit = std::chrono::seconds(15))
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Spins `executor` until `condition` holds.
inline bool spin_until(
  rclcpp::Executor & executor, const std::function<bool()> & condition,
  std::chrono::milliseconds limit = std::chrono::seconds(15))
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    executor.spin_once(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace qz_test
