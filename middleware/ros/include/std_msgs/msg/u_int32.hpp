// The ROS message std_msgs/msg/UInt32.
#pragma once

#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"

namespace std_msgs::msg
{

struct UInt32
{
  std::uint32_t data{0};

  QZ_ROS_MESSAGE_MEMBERS(UInt32)
};

}  // namespace std_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::UInt32)
