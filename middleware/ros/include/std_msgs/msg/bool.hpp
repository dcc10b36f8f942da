// The ROS message std_msgs/msg/Bool.
#pragma once

#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"

namespace std_msgs::msg
{

struct Bool
{
  bool data{false};

  QZ_ROS_MESSAGE_MEMBERS(Bool)
};

}  // namespace std_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Bool)
