// The ROS message geometry_msgs/msg/TwistWithCovariance.
#pragma once

#include <array>
#include <cstdint>

#include "geometry_msgs/msg/twist.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"

namespace geometry_msgs::msg
{

struct TwistWithCovariance
{
  geometry_msgs::msg::Twist twist{};
  // 36 values form a 6x6 row-major matrix over linear x, y, z and then angular x, y, z velocity;
  // all zero by default.
  std::array<double, 36> covariance{};

  QZ_ROS_MESSAGE_MEMBERS(TwistWithCovariance)
};

}  // namespace geometry_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::TwistWithCovariance)
