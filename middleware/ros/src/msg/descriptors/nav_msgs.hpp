// CDR field lists of the nav_msgs messages, in wire order.
#pragma once

#include "cdr/message_descriptor.hpp"
#include "msg/descriptors/geometry_msgs.hpp"
#include "msg/descriptors/std_msgs.hpp"
#include "nav_msgs/msg/odometry.hpp"

namespace rosidl_typesupport_qz::cdr
{

QZ_ROS_MESSAGE_DESCRIPTOR(
  nav_msgs, Odometry, "RIHS01_3cc97dc7fb7502f8714462c526d369e35b603cfc34d946e3f2eda2766dfec6e0",
  field("header", &M::header), field("child_frame_id", &M::child_frame_id), field("pose", &M::pose),
  field("twist", &M::twist))

}  // namespace rosidl_typesupport_qz::cdr
