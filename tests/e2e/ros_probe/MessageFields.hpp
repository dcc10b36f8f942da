/*
 * Lists the members of each bridged ROS message type, and of each message nested in one, in
 * declaration order, handing each name and reference to a visitor's templated Field. When a
 * visitor meets a nested message, it calls the matching overload here with the name and a dot
 * added to its path. Header thus yields stamp.sec, stamp.nanosec and frame_id. Printer and Filler
 * both walk these lists, so this order sets the order of the printed pairs, and these names are
 * the paths a test must give.
 */
#pragma once
// The fields of the 27 bridged ROS types (and their parts), by name, for a
// visitor: `visitor.Field("name", member)` for each member in declaration
// order. One list serves both printing and filling a message from text.

#include <builtin_interfaces/msg/duration.hpp>
#include <builtin_interfaces/msg/time.hpp>
#include <geometry_msgs/msg/point.hpp>
#include <geometry_msgs/msg/pose.hpp>
#include <geometry_msgs/msg/pose_stamped.hpp>
#include <geometry_msgs/msg/pose_with_covariance.hpp>
#include <geometry_msgs/msg/quaternion.hpp>
#include <geometry_msgs/msg/transform.hpp>
#include <geometry_msgs/msg/transform_stamped.hpp>
#include <geometry_msgs/msg/twist.hpp>
#include <geometry_msgs/msg/twist_stamped.hpp>
#include <geometry_msgs/msg/twist_with_covariance.hpp>
#include <geometry_msgs/msg/vector3.hpp>
#include <geometry_msgs/msg/wrench.hpp>
#include <geometry_msgs/msg/wrench_stamped.hpp>
#include <nav_msgs/msg/odometry.hpp>
#include <sensor_msgs/msg/battery_state.hpp>
#include <sensor_msgs/msg/imu.hpp>
#include <sensor_msgs/msg/joint_state.hpp>
#include <sensor_msgs/msg/laser_scan.hpp>
#include <sensor_msgs/msg/range.hpp>
#include <sensor_msgs/msg/temperature.hpp>
#include <std_msgs/msg/bool.hpp>
#include <std_msgs/msg/empty.hpp>
#include <std_msgs/msg/float32.hpp>
#include <std_msgs/msg/float64.hpp>
#include <std_msgs/msg/header.hpp>
#include <std_msgs/msg/int32.hpp>
#include <std_msgs/msg/int64.hpp>
#include <std_msgs/msg/string.hpp>
#include <std_msgs/msg/u_int32.hpp>
#include <std_msgs/msg/u_int8.hpp>
#include <trajectory_msgs/msg/joint_trajectory_point.hpp>

namespace qz_probe {

// sec is a signed and nanosec an unsigned 32-bit value. The filler parses both with base 0, so
// 0x10 sets 16 and a leading zero reads as octal: 010 sets 8.
template <class V>
void Fields(V& v, builtin_interfaces::msg::Time& m) {
  v.Field("sec", m.sec);
  v.Field("nanosec", m.nanosec);
}
template <class V>
void Fields(V& v, builtin_interfaces::msg::Duration& m) {
  v.Field("sec", m.sec);
  v.Field("nanosec", m.nanosec);
}
// frame_id prints quoted with no escaping. The filler strips one pair of outer quotes if there is
// one, so frame_id=map and frame_id="map" set the same text.
template <class V>
void Fields(V& v, std_msgs::msg::Header& m) {
  v.Field("stamp", m.stamp);
  v.Field("frame_id", m.frame_id);
}

// The filler accepts only the words true and false; anything else, 1 included, throws.
template <class V>
void Fields(V& v, std_msgs::msg::Bool& m) {
  v.Field("data", m.data);
}
// With no members the printer's line stays empty, which echo shows as {}. Any path=value given for
// Empty stays unused, so CheckAllUsed throws.
template <class V>
void Fields(V&, std_msgs::msg::Empty&) {}
// %.9g turns 0.1f into 0.100000001, which reads back to the same float.
template <class V>
void Fields(V& v, std_msgs::msg::Float32& m) {
  v.Field("data", m.data);
}
// %.17g turns 0.1 into 0.10000000000000001.
template <class V>
void Fields(V& v, std_msgs::msg::Float64& m) {
  v.Field("data", m.data);
}
template <class V>
void Fields(V& v, std_msgs::msg::Int32& m) {
  v.Field("data", m.data);
}
template <class V>
void Fields(V& v, std_msgs::msg::Int64& m) {
  v.Field("data", m.data);
}
template <class V>
void Fields(V& v, std_msgs::msg::String& m) {
  v.Field("data", m.data);
}
// The filler parses wide and then casts, so data=300 stores 44 and data=-1 stores 255, with no
// error.
template <class V>
void Fields(V& v, std_msgs::msg::UInt8& m) {
  v.Field("data", m.data);
}
template <class V>
void Fields(V& v, std_msgs::msg::UInt32& m) {
  v.Field("data", m.data);
}

template <class V>
void Fields(V& v, geometry_msgs::msg::Point& m) {
  v.Field("x", m.x);
  v.Field("y", m.y);
  v.Field("z", m.z);
}
template <class V>
void Fields(V& v, geometry_msgs::msg::Vector3& m) {
  v.Field("x", m.x);
  v.Field("y", m.y);
  v.Field("z", m.z);
}
// w comes last, so a filler given only x, y and z leaves w at the message's default of 1.
template <class V>
void Fields(V& v, geometry_msgs::msg::Quaternion& m) {
  v.Field("x", m.x);
  v.Field("y", m.y);
  v.Field("z", m.z);
  v.Field("w", m.w);
}
template <class V>
void Fields(V& v, geometry_msgs::msg::Pose& m) {
  v.Field("position", m.position);
  v.Field("orientation", m.orientation);
}
template <class V>
void Fields(V& v, geometry_msgs::msg::Twist& m) {
  v.Field("linear", m.linear);
  v.Field("angular", m.angular);
}
template <class V>
void Fields(V& v, geometry_msgs::msg::Wrench& m) {
  v.Field("force", m.force);
  v.Field("torque", m.torque);
}
template <class V>
void Fields(V& v, geometry_msgs::msg::Transform& m) {
  v.Field("translation", m.translation);
  v.Field("rotation", m.rotation);
}
template <class V>
void Fields(V& v, geometry_msgs::msg::PoseStamped& m) {
  v.Field("header", m.header);
  v.Field("pose", m.pose);
}
template <class V>
void Fields(V& v, geometry_msgs::msg::TwistStamped& m) {
  v.Field("header", m.header);
  v.Field("twist", m.twist);
}
template <class V>
void Fields(V& v, geometry_msgs::msg::WrenchStamped& m) {
  v.Field("header", m.header);
  v.Field("wrench", m.wrench);
}
template <class V>
void Fields(V& v, geometry_msgs::msg::TransformStamped& m) {
  v.Field("header", m.header);
  v.Field("child_frame_id", m.child_frame_id);
  v.Field("transform", m.transform);
}
// covariance is a fixed array of 36 doubles. The filler throws unless exactly 36 comma-separated
// items are given, and the printer writes all 36 between brackets.
template <class V>
void Fields(V& v, geometry_msgs::msg::PoseWithCovariance& m) {
  v.Field("pose", m.pose);
  v.Field("covariance", m.covariance);
}
template <class V>
void Fields(V& v, geometry_msgs::msg::TwistWithCovariance& m) {
  v.Field("twist", m.twist);
  v.Field("covariance", m.covariance);
}

// pose and twist are the WithCovariance types, so paths go two levels deep, as in
// pose.pose.position.x and twist.covariance.
template <class V>
void Fields(V& v, nav_msgs::msg::Odometry& m) {
  v.Field("header", m.header);
  v.Field("child_frame_id", m.child_frame_id);
  v.Field("pose", m.pose);
  v.Field("twist", m.twist);
}
// The three power_supply members are uint8 and print as numbers. cell_voltage and cell_temperature
// are float lists of any length.
template <class V>
void Fields(V& v, sensor_msgs::msg::BatteryState& m) {
  v.Field("header", m.header);
  v.Field("voltage", m.voltage);
  v.Field("temperature", m.temperature);
  v.Field("current", m.current);
  v.Field("charge", m.charge);
  v.Field("capacity", m.capacity);
  v.Field("design_capacity", m.design_capacity);
  v.Field("percentage", m.percentage);
  v.Field("power_supply_status", m.power_supply_status);
  v.Field("power_supply_health", m.power_supply_health);
  v.Field("power_supply_technology", m.power_supply_technology);
  v.Field("present", m.present);
  v.Field("cell_voltage", m.cell_voltage);
  v.Field("cell_temperature", m.cell_temperature);
  v.Field("location", m.location);
  v.Field("serial_number", m.serial_number);
}
// Each covariance member is a fixed array of 9 doubles, and the filler throws unless exactly 9
// items are given.
template <class V>
void Fields(V& v, sensor_msgs::msg::Imu& m) {
  v.Field("header", m.header);
  v.Field("orientation", m.orientation);
  v.Field("orientation_covariance", m.orientation_covariance);
  v.Field("angular_velocity", m.angular_velocity);
  v.Field("angular_velocity_covariance", m.angular_velocity_covariance);
  v.Field("linear_acceleration", m.linear_acceleration);
  v.Field("linear_acceleration_covariance", m.linear_acceleration_covariance);
}
// name is a list of strings split at every comma. The filler resizes position, velocity and effort
// to the number of items given, so [] empties them.
template <class V>
void Fields(V& v, sensor_msgs::msg::JointState& m) {
  v.Field("header", m.header);
  v.Field("name", m.name);
  v.Field("position", m.position);
  v.Field("velocity", m.velocity);
  v.Field("effort", m.effort);
}
// ranges and intensities are float lists of any length, and each item prints with 9 significant
// digits.
template <class V>
void Fields(V& v, sensor_msgs::msg::LaserScan& m) {
  v.Field("header", m.header);
  v.Field("angle_min", m.angle_min);
  v.Field("angle_max", m.angle_max);
  v.Field("angle_increment", m.angle_increment);
  v.Field("time_increment", m.time_increment);
  v.Field("scan_time", m.scan_time);
  v.Field("range_min", m.range_min);
  v.Field("range_max", m.range_max);
  v.Field("ranges", m.ranges);
  v.Field("intensities", m.intensities);
}
template <class V>
void Fields(V& v, sensor_msgs::msg::Range& m) {
  v.Field("header", m.header);
  v.Field("radiation_type", m.radiation_type);
  v.Field("field_of_view", m.field_of_view);
  v.Field("min_range", m.min_range);
  v.Field("max_range", m.max_range);
  v.Field("range", m.range);
}
template <class V>
void Fields(V& v, sensor_msgs::msg::Temperature& m) {
  v.Field("header", m.header);
  v.Field("temperature", m.temperature);
  v.Field("variance", m.variance);
}
template <class V>
void Fields(V& v, trajectory_msgs::msg::JointTrajectoryPoint& m) {
  v.Field("positions", m.positions);
  v.Field("velocities", m.velocities);
  v.Field("accelerations", m.accelerations);
  v.Field("effort", m.effort);
  v.Field("time_from_start", m.time_from_start);
}

}  // namespace qz_probe
