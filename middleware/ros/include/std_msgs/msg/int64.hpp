// The ROS message std_msgs/msg/Int64.
#pragma once

#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"

namespace std_msgs::msg
{

struct Int64
{
  std::int64_t data{0};

  QZ_ROS_MESSAGE_MEMBERS(Int64)
};

}  // namespace std_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Int64)
