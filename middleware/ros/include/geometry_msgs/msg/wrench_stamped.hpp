// The ROS message geometry_msgs/msg/WrenchStamped.
#pragma once

#include "geometry_msgs/msg/wrench.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"
#include "std_msgs/msg/header.hpp"

namespace geometry_msgs::msg
{

struct WrenchStamped
{
  // Carries the timestamp and frame id; the wrench is expressed in header.frame_id, as the ROS
  // message defines.
  std_msgs::msg::Header header{};
  geometry_msgs::msg::Wrench wrench{};

  QZ_ROS_MESSAGE_MEMBERS(WrenchStamped)
};

}  // namespace geometry_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::WrenchStamped)
