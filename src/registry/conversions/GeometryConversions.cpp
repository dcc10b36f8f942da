/*
 * Converts geometry_msgs types to and from the qz_zenoh wire messages, field by field. Plain
 * shapes nest through each other's overloads: a Pose converts through the Vector3 and Quaternion
 * ones. Each stamped type first builds its header through HeaderConversions and then converts its
 * body. Point and the ROS Vector3 both map to the wire Vector3 through one pair of templates over
 * x, y and z. Stamped ToRos takes its wire message by value, so frame ids can be moved out instead
 * of copied.
 */
#include "GeometryConversions.hpp"

#include <utility>

#include "HeaderConversions.hpp"

namespace QzRos2Bridge {
namespace {

// Works for any ROS type with public x, y and z fields. Point and Vector3 differ only in type, so
// one body serves both.
template <typename RosXyz>
void XyzToRos(const qz_zenoh::Vector3& in, RosXyz& out) {
  out.x = in.x();
  out.y = in.y();
  out.z = in.z();
}

// The reverse of XyzToRos. It goes through the setters, so all three components are written even
// when they are zero.
template <typename RosXyz>
void XyzToProto(const RosXyz& in, qz_zenoh::Vector3& out) {
  out.set_x(in.x);
  out.set_y(in.y);
  out.set_z(in.z);
}

}  // namespace

void ToRos(const qz_zenoh::Vector3& in, geometry_msgs::msg::Point& out) { XyzToRos(in, out); }
void ToRos(const qz_zenoh::Vector3& in, geometry_msgs::msg::Vector3& out) { XyzToRos(in, out); }

// An absent wire quaternion reads all four components as zero. The result is the all-zero
// quaternion, not the identity rotation.
void ToRos(const qz_zenoh::Quaternion& in, geometry_msgs::msg::Quaternion& out) {
  out.x = in.x();
  out.y = in.y();
  out.z = in.z();
  out.w = in.w();
}

// The getters of absent sub-messages return their all-zero default instance.
void ToRos(const qz_zenoh::Pose& in, geometry_msgs::msg::Pose& out) {
  ToRos(in.position(), out.position);
  ToRos(in.orientation(), out.orientation);
}

void ToRos(const qz_zenoh::Twist& in, geometry_msgs::msg::Twist& out) {
  ToRos(in.linear(), out.linear);
  ToRos(in.angular(), out.angular);
}

void ToRos(const qz_zenoh::Wrench& in, geometry_msgs::msg::Wrench& out) {
  ToRos(in.force(), out.force);
  ToRos(in.torque(), out.torque);
}

void ToRos(const qz_zenoh::Transform& in, geometry_msgs::msg::Transform& out) {
  ToRos(in.translation(), out.translation);
  ToRos(in.rotation(), out.rotation);
}

void ToRos(qz_zenoh::PoseStamped in, geometry_msgs::msg::PoseStamped& out,
           const StampClock& clock) {
  // Moving the frame id empties the string inside `in`. That is harmless because `in` is this
  // call's own copy and is never read for the frame again.
  HeaderToRos(clock, std::move(*in.mutable_frame_id()), out.header);
  // The pose lives in a separate field of `in`, so the move above leaves it intact.
  ToRos(in.pose(), out.pose);
}

void ToRos(qz_zenoh::TwistStamped in, geometry_msgs::msg::TwistStamped& out,
           const StampClock& clock) {
  HeaderToRos(clock, std::move(*in.mutable_frame_id()), out.header);
  ToRos(in.twist(), out.twist);
}

void ToRos(qz_zenoh::WrenchStamped in, geometry_msgs::msg::WrenchStamped& out,
           const StampClock& clock) {
  HeaderToRos(clock, std::move(*in.mutable_frame_id()), out.header);
  ToRos(in.wrench(), out.wrench);
}

void ToRos(qz_zenoh::TransformStamped in, geometry_msgs::msg::TransformStamped& out,
           const StampClock& clock) {
  HeaderToRos(clock, std::move(*in.mutable_frame_id()), out.header);
  // The child frame id is moved as well. Its order against the transform is free, since they are
  // separate fields.
  out.child_frame_id = std::move(*in.mutable_child_frame_id());
  ToRos(in.transform(), out.transform);
}

void ToProto(const geometry_msgs::msg::Point& in, qz_zenoh::Vector3& out) { XyzToProto(in, out); }
void ToProto(const geometry_msgs::msg::Vector3& in, qz_zenoh::Vector3& out) { XyzToProto(in, out); }

void ToProto(const geometry_msgs::msg::Quaternion& in, qz_zenoh::Quaternion& out) {
  out.set_x(in.x);
  out.set_y(in.y);
  out.set_z(in.z);
  out.set_w(in.w);
}

// Mutable accessors make every sub-message present, also an all-zero one.
void ToProto(const geometry_msgs::msg::Pose& in, qz_zenoh::Pose& out) {
  // Even an all-zero ROS position is written as a present sub-message. A receiver therefore cannot
  // tell "unset" from "at origin".
  ToProto(in.position, *out.mutable_position());
  ToProto(in.orientation, *out.mutable_orientation());
}

void ToProto(const geometry_msgs::msg::Twist& in, qz_zenoh::Twist& out) {
  ToProto(in.linear, *out.mutable_linear());
  ToProto(in.angular, *out.mutable_angular());
}

void ToProto(const geometry_msgs::msg::Wrench& in, qz_zenoh::Wrench& out) {
  ToProto(in.force, *out.mutable_force());
  ToProto(in.torque, *out.mutable_torque());
}

void ToProto(const geometry_msgs::msg::Transform& in, qz_zenoh::Transform& out) {
  ToProto(in.translation, *out.mutable_translation());
  ToProto(in.rotation, *out.mutable_rotation());
}

void ToProto(const geometry_msgs::msg::PoseStamped& in, qz_zenoh::PoseStamped& out) {
  // Out of ROS, the header's stamp is kept: it is turned into seconds for the wire `time`, and the
  // frame id is copied.
  HeaderToProto(in.header, out);
  ToProto(in.pose, *out.mutable_pose());
}

void ToProto(const geometry_msgs::msg::TwistStamped& in, qz_zenoh::TwistStamped& out) {
  HeaderToProto(in.header, out);
  ToProto(in.twist, *out.mutable_twist());
}

void ToProto(const geometry_msgs::msg::WrenchStamped& in, qz_zenoh::WrenchStamped& out) {
  HeaderToProto(in.header, out);
  ToProto(in.wrench, *out.mutable_wrench());
}

void ToProto(const geometry_msgs::msg::TransformStamped& in, qz_zenoh::TransformStamped& out) {
  HeaderToProto(in.header, out);
  // This is a copy, not a move, because the ROS message is const and belongs to the caller.
  out.set_child_frame_id(in.child_frame_id);
  ToProto(in.transform, *out.mutable_transform());
}

}  // namespace QzRos2Bridge
