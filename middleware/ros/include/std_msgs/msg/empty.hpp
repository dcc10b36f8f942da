// The ROS message std_msgs/msg/Empty.
#pragma once

#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"

namespace std_msgs::msg
{

struct Empty
{
  // This single zero byte means serialized_size gives 5: the 4-byte header plus this one byte.
  std::uint8_t structure_needs_at_least_one_member{0};

  QZ_ROS_MESSAGE_MEMBERS(Empty)
};

}  // namespace std_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Empty)
