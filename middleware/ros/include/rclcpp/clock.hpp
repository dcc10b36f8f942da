// A source of time points. ROS time follows the system clock (no simulated time).
#pragma once

#include <memory>

#include "rclcpp/detail/clock_type.hpp"
#include "rclcpp/time.hpp"

namespace rclcpp
{

class Clock
{
public:
  using SharedPtr = std::shared_ptr<Clock>;
  using ConstSharedPtr = std::shared_ptr<const Clock>;

  explicit Clock(rcl_clock_type_t clock_type = RCL_SYSTEM_TIME);

  Time now() const;
  rcl_clock_type_t get_clock_type() const
  {
    return clock_type_;
  }
  bool ros_time_is_active() const
  {
    return false;
  }

private:
  rcl_clock_type_t clock_type_;
};

}  // namespace rclcpp
