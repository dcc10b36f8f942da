// CDR field lists of the trajectory_msgs messages, in wire order.
#pragma once

#include "cdr/message_descriptor.hpp"
#include "msg/descriptors/builtin_interfaces.hpp"
#include "trajectory_msgs/msg/joint_trajectory_point.hpp"

namespace rosidl_typesupport_qz::cdr
{

QZ_ROS_MESSAGE_DESCRIPTOR(
  trajectory_msgs, JointTrajectoryPoint,
  "RIHS01_de8907036d8bd45aac6f30cc9044a3d4a329c42cbf719aff7d95a584cfa532d7",
  field("positions", &M::positions), field("velocities", &M::velocities),
  field("accelerations", &M::accelerations), field("effort", &M::effort),
  field("time_from_start", &M::time_from_start))

}  // namespace rosidl_typesupport_qz::cdr
