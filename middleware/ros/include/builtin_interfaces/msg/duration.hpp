// The ROS message builtin_interfaces/msg/Duration.
#pragma once

#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"

namespace builtin_interfaces::msg
{

struct Duration
{
  // Seconds are signed and nanoseconds unsigned; both start at zero, so a default Duration is
  // zero.
  std::int32_t sec{0};
  std::uint32_t nanosec{0};

  QZ_ROS_MESSAGE_MEMBERS(Duration)
};

}  // namespace builtin_interfaces::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(builtin_interfaces::msg::Duration)
