// The ROS message geometry_msgs/msg/Twist.
#pragma once

#include "geometry_msgs/msg/vector3.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"

namespace geometry_msgs::msg
{

struct Twist
{
  geometry_msgs::msg::Vector3 linear{};
  // Angular velocity about x, y, z. By ROS convention it is in radians per second, and linear is
  // in metres per second.
  geometry_msgs::msg::Vector3 angular{};

  QZ_ROS_MESSAGE_MEMBERS(Twist)
};

}  // namespace geometry_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Twist)
