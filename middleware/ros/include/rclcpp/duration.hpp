// A signed span of time in nanoseconds.
#pragma once

#include <chrono>
#include <cstdint>

#include "builtin_interfaces/msg/duration.hpp"

namespace rclcpp
{

class Duration
{
public:
  Duration(std::int32_t seconds, std::uint32_t nanoseconds);
  explicit Duration(std::chrono::nanoseconds nanoseconds);
  Duration(
    const builtin_interfaces::msg::Duration & duration_msg);  // NOLINT: implicit as in rclcpp

  static Duration from_seconds(double seconds);
  static Duration from_nanoseconds(std::int64_t nanoseconds);
  static Duration max();

  // Saturates to the message's range.
  operator builtin_interfaces::msg::Duration() const;  // NOLINT: implicit as in rclcpp

  std::int64_t nanoseconds() const
  {
    return nanoseconds_;
  }
  double seconds() const;
  template <class DurationT>
  DurationT to_chrono() const
  {
    return std::chrono::duration_cast<DurationT>(std::chrono::nanoseconds(nanoseconds_));
  }

  Duration operator+(const Duration & rhs) const;
  Duration operator-(const Duration & rhs) const;
  Duration operator-() const;
  friend auto operator<=>(const Duration & lhs, const Duration & rhs) = default;

private:
  std::int64_t nanoseconds_ = 0;
};

}  // namespace rclcpp
