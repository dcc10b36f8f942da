// The ROS message geometry_msgs/msg/Wrench.
#pragma once

#include "geometry_msgs/msg/vector3.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"

namespace geometry_msgs::msg
{

struct Wrench
{
  // By ROS convention force is in newtons and torque in newton-metres, each along x, y, z.
  geometry_msgs::msg::Vector3 force{};
  geometry_msgs::msg::Vector3 torque{};

  QZ_ROS_MESSAGE_MEMBERS(Wrench)
};

}  // namespace geometry_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Wrench)
