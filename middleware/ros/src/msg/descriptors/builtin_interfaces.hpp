// CDR field lists of the builtin_interfaces messages, in wire order.
#pragma once

#include "builtin_interfaces/msg/duration.hpp"
#include "builtin_interfaces/msg/time.hpp"
#include "cdr/message_descriptor.hpp"

namespace rosidl_typesupport_qz::cdr
{

QZ_ROS_MESSAGE_DESCRIPTOR(
  builtin_interfaces, Time,
  "RIHS01_b106235e25a4c5ed35098aa0a61a3ee9c9b18d197f398b0e4206cea9acf9c197", field("sec", &M::sec),
  field("nanosec", &M::nanosec))

QZ_ROS_MESSAGE_DESCRIPTOR(
  builtin_interfaces, Duration,
  "RIHS01_e8d009f659816f758b75334ee1a9ca5b5c0b859843261f14c7f937349599d93b", field("sec", &M::sec),
  field("nanosec", &M::nanosec))

}  // namespace rosidl_typesupport_qz::cdr
