// The ROS message std_msgs/msg/String.
#pragma once

#include <string>

#include "rosidl_typesupport_qz/message_traits.hpp"

namespace std_msgs::msg
{

struct String
{
  std::string data{};

  QZ_ROS_MESSAGE_MEMBERS(String)
};

}  // namespace std_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::String)
