// CDR field lists of the std_msgs messages, in wire order.
#pragma once

#include "cdr/message_descriptor.hpp"
#include "msg/descriptors/builtin_interfaces.hpp"
#include "std_msgs/msg/bool.hpp"
#include "std_msgs/msg/empty.hpp"
#include "std_msgs/msg/float32.hpp"
#include "std_msgs/msg/float64.hpp"
#include "std_msgs/msg/header.hpp"
#include "std_msgs/msg/int32.hpp"
#include "std_msgs/msg/int64.hpp"
#include "std_msgs/msg/string.hpp"
#include "std_msgs/msg/u_int32.hpp"
#include "std_msgs/msg/u_int8.hpp"

namespace rosidl_typesupport_qz::cdr
{

// Header comes first because the stamped, odometry and sensor messages embed it; its stamp is the
// builtin_interfaces Time, an int32 sec followed by a uint32 nanosec. In CDR a string is a uint32
// length that counts the terminating NUL, followed by the bytes. A Header with frame_id "map" is
// therefore 4 + 4 + 4 + 4 = 16 bytes of payload. Empty has no fields of its own; it serializes the
// single uint8 placeholder member that ROS generators add, so it still takes one byte.
QZ_ROS_MESSAGE_DESCRIPTOR(
  std_msgs, Header, "RIHS01_f49fb3ae2cf070f793645ff749683ac6b06203e41c891e17701b1cb597ce6a01",
  field("stamp", &M::stamp), field("frame_id", &M::frame_id))

QZ_ROS_MESSAGE_DESCRIPTOR(
  std_msgs, Bool, "RIHS01_feb91e995ff9ebd09c0cb3d2aed18b11077585839fb5db80193b62d74528f6c9",
  field("data", &M::data))

QZ_ROS_MESSAGE_DESCRIPTOR(
  std_msgs, Empty, "RIHS01_20b625256f32d5dbc0d04fee44f43c41e51c70d3502f84b4a08e7a9c26a96312",
  field("structure_needs_at_least_one_member", &M::structure_needs_at_least_one_member))

QZ_ROS_MESSAGE_DESCRIPTOR(
  std_msgs, Float32, "RIHS01_7170d3d8f841f7be3172ce5f4f59f3a4d7f63b0447e8b33327601ad64d83d6e2",
  field("data", &M::data))

QZ_ROS_MESSAGE_DESCRIPTOR(
  std_msgs, Float64, "RIHS01_705ba9c3d1a09df43737eb67095534de36fd426c0587779bda2bc51fe790182a",
  field("data", &M::data))

QZ_ROS_MESSAGE_DESCRIPTOR(
  std_msgs, Int32, "RIHS01_b6578ded3c58c626cfe8d1a6fb6e04f706f97e9f03d2727c9ff4e74b1cef0deb",
  field("data", &M::data))

QZ_ROS_MESSAGE_DESCRIPTOR(
  std_msgs, Int64, "RIHS01_8cd1048c2f186b6bd9a92472dc1ce51723c0833a221e2b7aecfff111774f4b49",
  field("data", &M::data))

QZ_ROS_MESSAGE_DESCRIPTOR(
  std_msgs, String, "RIHS01_df668c740482bbd48fb39d76a70dfd4bd59db1288021743503259e948f6b1a18",
  field("data", &M::data))

QZ_ROS_MESSAGE_DESCRIPTOR(
  std_msgs, UInt8, "RIHS01_6138bd83d8c3569cb80a667db03cfc1629f529fee79d944c39c34e352e72f010",
  field("data", &M::data))

QZ_ROS_MESSAGE_DESCRIPTOR(
  std_msgs, UInt32, "RIHS01_a5c874829b752bc5fa190024b0ad76f578cc278271e855c7d02a818b3516fb4a",
  field("data", &M::data))

}  // namespace rosidl_typesupport_qz::cdr
