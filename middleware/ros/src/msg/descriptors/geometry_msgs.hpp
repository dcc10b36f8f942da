// CDR field lists of the geometry_msgs messages, in wire order.
#pragma once

#include "cdr/message_descriptor.hpp"
#include "geometry_msgs/msg/point.hpp"
#include "geometry_msgs/msg/pose.hpp"
#include "geometry_msgs/msg/pose_stamped.hpp"
#include "geometry_msgs/msg/pose_with_covariance.hpp"
#include "geometry_msgs/msg/quaternion.hpp"
#include "geometry_msgs/msg/transform.hpp"
#include "geometry_msgs/msg/transform_stamped.hpp"
#include "geometry_msgs/msg/twist.hpp"
#include "geometry_msgs/msg/twist_stamped.hpp"
#include "geometry_msgs/msg/twist_with_covariance.hpp"
#include "geometry_msgs/msg/vector3.hpp"
#include "geometry_msgs/msg/wrench.hpp"
#include "geometry_msgs/msg/wrench_stamped.hpp"
#include "msg/descriptors/std_msgs.hpp"

namespace rosidl_typesupport_qz::cdr
{

// Nested fields such as position, linear or header name messages whose descriptors sit above their
// users, either here or in the included std_msgs descriptors. Point is three float64 back to back,
// 24 bytes, and Pose is a Point followed by a Quaternion, 56 bytes of doubles. Quaternion keeps
// the ROS order x, y, z, w with w last; putting w first would silently swap components with every
// other ROS node. The covariance fields are the fixed 36-element arrays of the ROS definitions and
// carry no marker here.
QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, Point, "RIHS01_6963084842a9b04494d6b2941d11444708d892da2f4b09843b9c43f42a7f6881",
  field("x", &M::x), field("y", &M::y), field("z", &M::z))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, Vector3, "RIHS01_cc12fe83e4c02719f1ce8070bfd14aecd40f75a96696a67a2a1f37f7dbb0765d",
  field("x", &M::x), field("y", &M::y), field("z", &M::z))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, Quaternion,
  "RIHS01_8a765f66778c8ff7c8ab94afcc590a2ed5325a1d9a076ffff38fbce36f458684", field("x", &M::x),
  field("y", &M::y), field("z", &M::z), field("w", &M::w))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, Pose, "RIHS01_d501954e9476cea2996984e812054b68026ae0bfae789d9a10b23daf35cc90fa",
  field("position", &M::position), field("orientation", &M::orientation))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, PoseStamped,
  "RIHS01_10f3786d7d40fd2b54367835614bff85d4ad3b5dab62bf8bca0cc232d73b4cd8",
  field("header", &M::header), field("pose", &M::pose))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, PoseWithCovariance,
  "RIHS01_9a7c0fd234b7f45c6098745ecccd773ca1085670e64107135397aee31c02e1bb",
  field("pose", &M::pose), field("covariance", &M::covariance))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, Twist, "RIHS01_9c45bf16fe0983d80e3cfe750d6835843d265a9a6c46bd2e609fcddde6fb8d2a",
  field("linear", &M::linear), field("angular", &M::angular))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, TwistStamped,
  "RIHS01_5f0fcd4f81d5d06ad9b4c4c63e3ea51b82d6ae4d0558f1d475229b1121db6f64",
  field("header", &M::header), field("twist", &M::twist))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, TwistWithCovariance,
  "RIHS01_49f574f033f095d8b6cd1beaca5ca7925e296e84af1716d16c89d38b059c8c18",
  field("twist", &M::twist), field("covariance", &M::covariance))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, Wrench, "RIHS01_018e8519d57c16adbe97c9fe1460ef21fec7e31bc541de3d653a35895677ce52",
  field("force", &M::force), field("torque", &M::torque))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, WrenchStamped,
  "RIHS01_8dc3deaf06b2ab281f9f9a742a8961c328ca7cec16e3fd6586d3a5c83fa78f77",
  field("header", &M::header), field("wrench", &M::wrench))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, Transform,
  "RIHS01_beb83fbe698636351461f6f35d1abb20010c43d55374d81bd041f1ba2581fddc",
  field("translation", &M::translation), field("rotation", &M::rotation))

QZ_ROS_MESSAGE_DESCRIPTOR(
  geometry_msgs, TransformStamped,
  "RIHS01_0a241f87d04668d94099cbb5ba11691d5ad32c2f29682e4eb5653424bd275206",
  field("header", &M::header), field("child_frame_id", &M::child_frame_id),
  field("transform", &M::transform))

}  // namespace rosidl_typesupport_qz::cdr
