// The ROS message geometry_msgs/msg/TwistStamped.
#pragma once

#include "geometry_msgs/msg/twist.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"
#include "std_msgs/msg/header.hpp"

namespace geometry_msgs::msg
{

struct TwistStamped
{
  // Carries the timestamp and frame id; the twist is expressed in header.frame_id, as the ROS
  // message defines.
  std_msgs::msg::Header header{};
  geometry_msgs::msg::Twist twist{};

  QZ_ROS_MESSAGE_MEMBERS(TwistStamped)
};

}  // namespace geometry_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::TwistStamped)
