// The ROS message sensor_msgs/msg/Range.
#pragma once

#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"
#include "std_msgs/msg/header.hpp"

namespace sensor_msgs::msg
{

struct Range
{
  // Values for radiation_type. The field is a plain uint8, so the decoder passes through any byte,
  // not only these two. Its default of 0 equals ULTRASOUND.
  static constexpr std::uint8_t ULTRASOUND = 0;
  static constexpr std::uint8_t INFRARED = 1;

  std_msgs::msg::Header header{};
  std::uint8_t radiation_type{0};
  float field_of_view{0.0f};
  float min_range{0.0f};
  float max_range{0.0f};
  float range{0.0f};
  float variance{0.0f};

  QZ_ROS_MESSAGE_MEMBERS(Range)
};

}  // namespace sensor_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::Range)
