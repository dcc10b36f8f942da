// The ROS message sensor_msgs/msg/JointState.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rosidl_typesupport_qz/message_traits.hpp"
#include "std_msgs/msg/header.hpp"

namespace sensor_msgs::msg
{

struct JointState
{
  std_msgs::msg::Header header{};
  // The four sequences carry separate counts on the wire, and the decoder reads each on its own,
  // so a decoded message can have name and position of different lengths.
  std::vector<std::string> name{};
  std::vector<double> position{};
  std::vector<double> velocity{};
  std::vector<double> effort{};

  QZ_ROS_MESSAGE_MEMBERS(JointState)
};

}  // namespace sensor_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::JointState)
