// The ROS message std_msgs/msg/UInt8.
#pragma once

#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"

namespace std_msgs::msg
{

struct UInt8
{
  std::uint8_t data{0};

  QZ_ROS_MESSAGE_MEMBERS(UInt8)
};

}  // namespace std_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::UInt8)
