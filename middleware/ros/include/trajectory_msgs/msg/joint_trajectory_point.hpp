// The ROS message trajectory_msgs/msg/JointTrajectoryPoint.
#pragma once

#include <cstdint>
#include <vector>

#include "builtin_interfaces/msg/duration.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"

namespace trajectory_msgs::msg
{

struct JointTrajectoryPoint
{
  std::vector<double> positions{};
  std::vector<double> velocities{};
  std::vector<double> accelerations{};
  std::vector<double> effort{};
  // time_from_start follows four variable-length sequences, so its body offset changes from
  // message to message. Each empty sequence still costs a 4-byte count.
  builtin_interfaces::msg::Duration time_from_start{};

  QZ_ROS_MESSAGE_MEMBERS(JointTrajectoryPoint)
};

}  // namespace trajectory_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(trajectory_msgs::msg::JointTrajectoryPoint)
