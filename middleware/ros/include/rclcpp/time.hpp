// A point in time of one clock type, in nanoseconds since its epoch.
#pragma once

#include <cstdint>

#include "builtin_interfaces/msg/time.hpp"
#include "rclcpp/detail/clock_type.hpp"
#include "rclcpp/duration.hpp"

namespace rclcpp
{

class Time
{
public:
  // Throws std::runtime_error for negative seconds.
  Time(
    std::int32_t seconds, std::uint32_t nanoseconds, rcl_clock_type_t clock_type = RCL_SYSTEM_TIME);
  explicit Time(std::int64_t nanoseconds = 0, rcl_clock_type_t clock_type = RCL_SYSTEM_TIME);
  // Throws std::runtime_error for a negative `sec`.
  Time(
    const builtin_interfaces::msg::Time & time_msg,  // NOLINT: implicit as in rclcpp
    rcl_clock_type_t clock_type = RCL_ROS_TIME);

  static Time max(rcl_clock_type_t clock_type = RCL_SYSTEM_TIME);

  // sec is the floor of the seconds, nanosec the remainder in [0, 1e9).
  operator builtin_interfaces::msg::Time() const;  // NOLINT: implicit as in rclcpp

  std::int64_t nanoseconds() const
  {
    return nanoseconds_;
  }
  double seconds() const;
  rcl_clock_type_t get_clock_type() const
  {
    return clock_type_;
  }

  // Comparing or subtracting times of different clock types throws std::runtime_error.
  bool operator==(const Time & rhs) const;
  bool operator!=(const Time & rhs) const;
  bool operator<(const Time & rhs) const;
  bool operator<=(const Time & rhs) const;
  bool operator>(const Time & rhs) const;
  bool operator>=(const Time & rhs) const;
  Duration operator-(const Time & rhs) const;
  Time operator+(const Duration & rhs) const;
  Time operator-(const Duration & rhs) const;
  Time & operator+=(const Duration & rhs);
  Time & operator-=(const Duration & rhs);

private:
  std::int64_t nanoseconds_ = 0;
  rcl_clock_type_t clock_type_ = RCL_SYSTEM_TIME;
};

Time operator+(const Duration & lhs, const Time & rhs);

}  // namespace rclcpp
