// The ROS message geometry_msgs/msg/PoseStamped.
#pragma once

#include "geometry_msgs/msg/pose.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"
#include "std_msgs/msg/header.hpp"

namespace geometry_msgs::msg
{

struct PoseStamped
{
  // Carries the timestamp and frame id; the ROS message defines the pose as expressed in
  // header.frame_id.
  std_msgs::msg::Header header{};
  geometry_msgs::msg::Pose pose{};

  QZ_ROS_MESSAGE_MEMBERS(PoseStamped)
};

}  // namespace geometry_msgs::msg

// Sits after the namespace closes, so the type is named in full.
QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::PoseStamped)
