// The ROS message sensor_msgs/msg/Temperature.
#pragma once

#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"
#include "std_msgs/msg/header.hpp"

namespace sensor_msgs::msg
{

struct Temperature
{
  std_msgs::msg::Header header{};
  // Doubles are 8-aligned in the body, so after the header's variable-length string up to 7
  // padding bytes can precede temperature.
  double temperature{0.0};
  double variance{0.0};

  QZ_ROS_MESSAGE_MEMBERS(Temperature)
};

}  // namespace sensor_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::Temperature)
