// The ROS message geometry_msgs/msg/Transform.
#pragma once

#include "geometry_msgs/msg/quaternion.hpp"
#include "geometry_msgs/msg/vector3.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"

namespace geometry_msgs::msg
{

struct Transform
{
  geometry_msgs::msg::Vector3 translation{};
  // Rotation defaults to the identity through Quaternion's w = 1; translation takes Vector3's own
  // defaults.
  geometry_msgs::msg::Quaternion rotation{};

  QZ_ROS_MESSAGE_MEMBERS(Transform)
};

}  // namespace geometry_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Transform)
