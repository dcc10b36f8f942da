// The ROS message sensor_msgs/msg/LaserScan.
#pragma once

#include <cstdint>
#include <vector>

#include "rosidl_typesupport_qz/message_traits.hpp"
#include "std_msgs/msg/header.hpp"

namespace sensor_msgs::msg
{

struct LaserScan
{
  std_msgs::msg::Header header{};
  float angle_min{0.0f};
  float angle_max{0.0f};
  float angle_increment{0.0f};
  float time_increment{0.0f};
  float scan_time{0.0f};
  float range_min{0.0f};
  float range_max{0.0f};
  // ranges and intensities are decoded one after the other. Before it resizes, the decoder checks
  // that the remaining bytes can hold count floats, so a bogus count fails first.
  std::vector<float> ranges{};
  std::vector<float> intensities{};

  QZ_ROS_MESSAGE_MEMBERS(LaserScan)
};

}  // namespace sensor_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::LaserScan)
