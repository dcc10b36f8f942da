#include "rclcpp/clock.hpp"

#include <chrono>

namespace rclcpp
{

Clock::Clock(rcl_clock_type_t clock_type) : clock_type_(clock_type) {}

Time Clock::now() const
{
  std::chrono::nanoseconds since_epoch;
  if (clock_type_ == RCL_STEADY_TIME) {
    since_epoch = std::chrono::steady_clock::now().time_since_epoch();
  } else {
    // ROS time without simulated time is system time.
    since_epoch = std::chrono::system_clock::now().time_since_epoch();
  }
  return Time(static_cast<std::int64_t>(since_epoch.count()), clock_type_);
}

}  // namespace rclcpp
