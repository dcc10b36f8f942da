// The ROS message geometry_msgs/msg/TransformStamped.
#pragma once

#include <string>

#include "geometry_msgs/msg/transform.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"
#include "std_msgs/msg/header.hpp"

namespace geometry_msgs::msg
{

struct TransformStamped
{
  std_msgs::msg::Header header{};
  // header.frame_id names the parent frame, and this names the child frame whose pose relative to
  // the parent the transform gives, as in the ROS message.
  std::string child_frame_id{};
  geometry_msgs::msg::Transform transform{};

  QZ_ROS_MESSAGE_MEMBERS(TransformStamped)
};

}  // namespace geometry_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::TransformStamped)
