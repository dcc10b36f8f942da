// The ROS message geometry_msgs/msg/PoseWithCovariance.
#pragma once

#include <array>
#include <cstdint>

#include "geometry_msgs/msg/pose.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"

namespace geometry_msgs::msg
{

struct PoseWithCovariance
{
  geometry_msgs::msg::Pose pose{};
  // 36 values form a 6x6 row-major matrix over x, y, z and rotation about x, y, z, as the ROS
  // message defines; all zero by default.
  std::array<double, 36> covariance{};

  QZ_ROS_MESSAGE_MEMBERS(PoseWithCovariance)
};

}  // namespace geometry_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::PoseWithCovariance)
