// The ROS message std_msgs/msg/Header.
#pragma once

#include <string>

#include "builtin_interfaces/msg/time.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"

namespace std_msgs::msg
{

struct Header
{
  builtin_interfaces::msg::Time stamp{};
  // frame_id is written as its length plus one, then the bytes and a trailing NUL. The decoder
  // rejects a zero length or a missing NUL.
  std::string frame_id{};

  QZ_ROS_MESSAGE_MEMBERS(Header)
};

}  // namespace std_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Header)
