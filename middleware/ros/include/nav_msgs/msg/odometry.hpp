// The ROS message nav_msgs/msg/Odometry.
#pragma once

#include <string>

#include "geometry_msgs/msg/pose_with_covariance.hpp"
#include "geometry_msgs/msg/twist_with_covariance.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"
#include "std_msgs/msg/header.hpp"

namespace nav_msgs::msg
{

struct Odometry
{
  std_msgs::msg::Header header{};
  std::string child_frame_id{};
  // Per the ROS message, the pose is given in header.frame_id and the twist in child_frame_id;
  // each carries its own 6x6 covariance.
  geometry_msgs::msg::PoseWithCovariance pose{};
  geometry_msgs::msg::TwistWithCovariance twist{};

  QZ_ROS_MESSAGE_MEMBERS(Odometry)
};

}  // namespace nav_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(nav_msgs::msg::Odometry)
