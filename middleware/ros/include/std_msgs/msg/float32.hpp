// The ROS message std_msgs/msg/Float32.
#pragma once

#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"

namespace std_msgs::msg
{

struct Float32
{
  float data{0.0f};

  QZ_ROS_MESSAGE_MEMBERS(Float32)
};

}  // namespace std_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Float32)
