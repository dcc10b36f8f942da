// geometry_msgs: fields pair by name at every level. Into ROS an absent wire
// sub-message reads as zeros (a quaternion's w included); out of ROS every
// sub-message is made present.
#pragma once

#include <geometry_msgs/msg/point.hpp>
#include <geometry_msgs/msg/pose.hpp>
#include <geometry_msgs/msg/pose_stamped.hpp>
#include <geometry_msgs/msg/quaternion.hpp>
#include <geometry_msgs/msg/transform.hpp>
#include <geometry_msgs/msg/transform_stamped.hpp>
#include <geometry_msgs/msg/twist.hpp>
#include <geometry_msgs/msg/twist_stamped.hpp>
#include <geometry_msgs/msg/vector3.hpp>
#include <geometry_msgs/msg/wrench.hpp>
#include <geometry_msgs/msg/wrench_stamped.hpp>

#include "StampClock.hpp"
#include "qz_zenoh_shared/data_messages.pb.h"

namespace QzRos2Bridge {

// Point and Vector3 share the wire Vector3.
void ToRos(const qz_zenoh::Vector3& in, geometry_msgs::msg::Point& out);
void ToRos(const qz_zenoh::Vector3& in, geometry_msgs::msg::Vector3& out);
// Kept apart from the Vector3 pair because it also carries w.
void ToRos(const qz_zenoh::Quaternion& in, geometry_msgs::msg::Quaternion& out);
// Pose, Twist, Wrench and Transform convert through the overloads above, so the absent-sub-message
// rule applies at each nesting level.
void ToRos(const qz_zenoh::Pose& in, geometry_msgs::msg::Pose& out);
void ToRos(const qz_zenoh::Twist& in, geometry_msgs::msg::Twist& out);
void ToRos(const qz_zenoh::Wrench& in, geometry_msgs::msg::Wrench& out);
void ToRos(const qz_zenoh::Transform& in, geometry_msgs::msg::Transform& out);
// The wire message is taken by value. A caller passing an rvalue lets the frame id move into the
// ROS header, while an lvalue caller pays for one copy of the whole message.
void ToRos(qz_zenoh::PoseStamped in, geometry_msgs::msg::PoseStamped& out, const StampClock& clock);
void ToRos(qz_zenoh::TwistStamped in, geometry_msgs::msg::TwistStamped& out,
           const StampClock& clock);
void ToRos(qz_zenoh::WrenchStamped in, geometry_msgs::msg::WrenchStamped& out,
           const StampClock& clock);
// Moves the child frame id too, not only the header's frame id.
void ToRos(qz_zenoh::TransformStamped in, geometry_msgs::msg::TransformStamped& out,
           const StampClock& clock);

// Two overloads write the same wire type, so the wire side cannot tell whether a Point or a
// Vector3 was sent.
void ToProto(const geometry_msgs::msg::Point& in, qz_zenoh::Vector3& out);
void ToProto(const geometry_msgs::msg::Vector3& in, qz_zenoh::Vector3& out);
void ToProto(const geometry_msgs::msg::Quaternion& in, qz_zenoh::Quaternion& out);
void ToProto(const geometry_msgs::msg::Pose& in, qz_zenoh::Pose& out);
void ToProto(const geometry_msgs::msg::Twist& in, qz_zenoh::Twist& out);
void ToProto(const geometry_msgs::msg::Wrench& in, qz_zenoh::Wrench& out);
void ToProto(const geometry_msgs::msg::Transform& in, qz_zenoh::Transform& out);
// Stamped ToProto takes no clock, because the ROS stamp itself is converted to seconds and sent.
void ToProto(const geometry_msgs::msg::PoseStamped& in, qz_zenoh::PoseStamped& out);
void ToProto(const geometry_msgs::msg::TwistStamped& in, qz_zenoh::TwistStamped& out);
void ToProto(const geometry_msgs::msg::WrenchStamped& in, qz_zenoh::WrenchStamped& out);
// Copies both frame ids out of the const ROS message.
void ToProto(const geometry_msgs::msg::TransformStamped& in, qz_zenoh::TransformStamped& out);

}  // namespace QzRos2Bridge
