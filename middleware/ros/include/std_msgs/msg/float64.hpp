// The ROS message std_msgs/msg/Float64.
#pragma once

#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"

namespace std_msgs::msg
{

struct Float64
{
  double data{0.0};

  QZ_ROS_MESSAGE_MEMBERS(Float64)
};

}  // namespace std_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Float64)
