// rclcpp::Time, Duration and Clock, and their message forms.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "rclcpp/clock.hpp"
#include "rclcpp/duration.hpp"
#include "rclcpp/time.hpp"

namespace
{

// The table checks that a signed nanosecond count splits into sec = floor(ns / 1e9) and nanosec =
// ns - sec * 1e9, which keeps nanosec in [0, 1e9). For example, -1500000000 gives floor(-1.5) = -2
// sec, and -1500000000 + 2000000000 = 500000000 nanosec.
TEST(Time, ConvertsToMessageWithFlooredSeconds)
{
  struct Case
  {
    std::int64_t nanoseconds;
    std::int32_t sec;
    std::uint32_t nanosec;
  };
  // The last case puts sec at the int32 maximum plus 5 ns, the top of the message's range, with no
  // overflow.
  const std::vector<Case> cases = {
    {0, 0, 0},
    {1, 0, 1},
    {1500000000, 1, 500000000},
    {999999999, 0, 999999999},
    {1000000000, 1, 0},
    // Negative counts keep nanosec in [0, 1e9).
    {-1, -1, 999999999},
    {-1500000000, -2, 500000000},
    {std::int64_t{std::numeric_limits<std::int32_t>::max()} * 1000000000 + 5,
     std::numeric_limits<std::int32_t>::max(), 5},
  };
  for (const auto & c : cases) {
    // Tags each failure with the case's count, because a failure inside the loop would otherwise
    // show only the shared line.
    SCOPED_TRACE(c.nanoseconds);
    const builtin_interfaces::msg::Time message = rclcpp::Time(c.nanoseconds);
    EXPECT_EQ(message.sec, c.sec);
    EXPECT_EQ(message.nanosec, c.nanosec);
  }
}

TEST(Time, RoundTripsThroughTheMessage)
{
  builtin_interfaces::msg::Time message;
  message.sec = 1700000000;
  message.nanosec = 123456789;
  const rclcpp::Time time(message);
  // 1700000000 s * 1e9 + 123456789 gives 1700000000123456789 ns, and a Time built from a message
  // reports RCL_ROS_TIME.
  EXPECT_EQ(time.nanoseconds(), 1700000000123456789);
  EXPECT_EQ(time.get_clock_type(), RCL_ROS_TIME);
  const builtin_interfaces::msg::Time back = time;
  EXPECT_EQ(back, message);
  EXPECT_DOUBLE_EQ(rclcpp::Time(1, 500000000).seconds(), 1.5);
}

TEST(Time, NegativeSecondsAreRejected)
{
  // Negative seconds throw, both from the (sec, nanosec) constructor and from a message. The
  // negative nanosecond counts in the first test construct without throwing.
  EXPECT_THROW(rclcpp::Time(-1, 0), std::runtime_error);
  builtin_interfaces::msg::Time message;
  message.sec = -5;
  EXPECT_THROW(rclcpp::Time{message}, std::runtime_error);
}

TEST(Time, DifferentClockTypesDoNotMix)
{
  const rclcpp::Time ros(5, 0, RCL_ROS_TIME);
  const rclcpp::Time system(5, 0, RCL_SYSTEM_TIME);
  // The results are cast to void so that only the exception is tested.
  EXPECT_THROW((void)(ros == system), std::runtime_error);
  EXPECT_THROW((void)(ros < system), std::runtime_error);
  try {
    (void)(ros - system);
    FAIL() << "expected an exception";
  } catch (const std::runtime_error & error) {
    EXPECT_STREQ(error.what(), "can't subtract times with different time sources [1 != 2]");
  }
  const rclcpp::Time later(7, 0, RCL_ROS_TIME);
  EXPECT_EQ((later - ros).nanoseconds(), 2000000000);
  EXPECT_TRUE(ros < later);
  // Adding a Duration keeps the ROS clock type, so the sum compares equal to `later` without
  // throwing.
  EXPECT_EQ(ros + rclcpp::Duration(2, 0), later);
}

TEST(Duration, MessageFormSaturatesAndFloors)
{
  // -0.5 s floors to sec -1 plus 500000000 nanosec.
  const builtin_interfaces::msg::Duration half = rclcpp::Duration::from_seconds(-0.5);
  EXPECT_EQ(half.sec, -1);
  EXPECT_EQ(half.nanosec, 500000000u);
  const builtin_interfaces::msg::Duration huge =
    rclcpp::Duration::from_nanoseconds(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(huge.sec, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(huge.nanosec, 999999999u);
  const builtin_interfaces::msg::Duration tiny =
    rclcpp::Duration::from_nanoseconds(std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(tiny.sec, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(tiny.nanosec, 0u);
  EXPECT_EQ(
    rclcpp::Duration(std::chrono::milliseconds(1500))
      .to_chrono<std::chrono::milliseconds>()
      .count(),
    1500);
}

TEST(Clock, RosTimeFollowsTheSystemClock)
{
  const rclcpp::Clock clock(RCL_ROS_TIME);
  const auto before = std::chrono::system_clock::now().time_since_epoch();
  const rclcpp::Time now = clock.now();
  const auto after = std::chrono::system_clock::now().time_since_epoch();
  EXPECT_EQ(now.get_clock_type(), RCL_ROS_TIME);
  // Reading the system clock before and after clock.now() brackets it, which shows that ROS time
  // reads the system clock here.
  EXPECT_GE(
    now.nanoseconds(), std::chrono::duration_cast<std::chrono::nanoseconds>(before).count());
  EXPECT_LE(now.nanoseconds(), std::chrono::duration_cast<std::chrono::nanoseconds>(after).count());
}

}  // namespace
