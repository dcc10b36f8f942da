// The ROS message geometry_msgs/msg/Pose.
#pragma once

#include "geometry_msgs/msg/point.hpp"
#include "geometry_msgs/msg/quaternion.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"

namespace geometry_msgs::msg
{

struct Pose
{
  geometry_msgs::msg::Point position{};
  // Defaults to x = y = z = 0 and w = 1 from Quaternion's own initialisers, the identity rotation,
  // so a fresh Pose has no rotation.
  geometry_msgs::msg::Quaternion orientation{};

  QZ_ROS_MESSAGE_MEMBERS(Pose)
};

}  // namespace geometry_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Pose)
