// One ROS message of each bridged type with every carried field away from
// its default (no NaN, so messages compare equal to themselves). Fields
// without a wire counterpart keep their defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversions/Conversions.hpp"

namespace QzRos2Bridge::test {

// Shared by every stamped sample and by the round-trip clock, which hands this stamp back so that
// headers compare equal. The seconds fit in int32 and the nanoseconds stay below one billion.
constexpr std::int32_t kSampleSec = 1700000000;
constexpr std::uint32_t kSampleNanosec = 123456789;

// Header for the stamped samples; types whose wire form lacks a frame id pass an empty string so
// the field stays at its default.
inline std_msgs::msg::Header SampleHeader(const std::string& frame_id) {
  std_msgs::msg::Header header;
  header.stamp.sec = kSampleSec;
  header.stamp.nanosec = kSampleNanosec;
  header.frame_id = frame_id;
  return header;
}

// Components differ in size and sign so that a swapped or negated axis shows. Their squares sum to
// 0.95, so the rotation is not unit length, and exact equality needs the components carried as
// they are.
inline geometry_msgs::msg::Quaternion SampleRotation() { return {0.1, -0.2, 0.3, -0.9}; }
// Each axis gets a different value from one base, e.g. base 1.5 gives (1.5, -3.0, 0.5), so crossed
// axes cannot go unnoticed.
inline geometry_msgs::msg::Vector3 SampleVector(double base) { return {base, -base * 2, base / 3}; }

inline geometry_msgs::msg::Pose SamplePose() {
  geometry_msgs::msg::Pose pose;
  // 1e-300 is tiny but still a normal double, so a small magnitude must come back rather than
  // zero.
  pose.position = {-1.25, 2.5, 1e-300};
  pose.orientation = SampleRotation();
  return pose;
}

inline geometry_msgs::msg::Twist SampleTwist() {
  geometry_msgs::msg::Twist twist;
  twist.linear = SampleVector(1.5);
  twist.angular = SampleVector(-0.75);
  return twist;
}

inline geometry_msgs::msg::Wrench SampleWrench() {
  geometry_msgs::msg::Wrench wrench;
  wrench.force = SampleVector(10.0);
  wrench.torque = SampleVector(-3.0);
  return wrench;
}

// Only declared: each supported type has an explicit specialization below, and asking for any
// other type fails to link.
template <typename RosT>
RosT Sample();

template <>
inline sensor_msgs::msg::BatteryState Sample() {
  sensor_msgs::msg::BatteryState battery;
  battery.header = SampleHeader("");  // no frame id on the wire
  battery.voltage = 12.5f;
  battery.temperature = -4.0f;
  battery.current = -0.5f;
  battery.charge = 1.0f;
  battery.capacity = 2.0f;
  battery.design_capacity = 2.5f;
  battery.percentage = 0.4f;
  // The wire holds these as uint32; 255 sits at the top of the ROS uint8 range.
  battery.power_supply_status = 2;
  battery.power_supply_health = 255;
  battery.power_supply_technology = 3;
  battery.present = true;
  // The cell lists have different lengths: three voltages and one temperature.
  battery.cell_voltage = {3.1f, 3.2f, 3.3f};
  battery.cell_temperature = {20.0f};
  battery.location = "slot 1";
  battery.serial_number = "SN-42";
  return battery;
}

template <>
inline sensor_msgs::msg::Imu Sample() {
  sensor_msgs::msg::Imu imu;
  imu.header = SampleHeader("imu_link");
  imu.orientation = SampleRotation();
  imu.angular_velocity = SampleVector(0.01);
  imu.linear_acceleration = SampleVector(9.81);
  return imu;
}

template <>
inline sensor_msgs::msg::JointState Sample() {
  sensor_msgs::msg::JointState joints;
  joints.header = SampleHeader("");  // no frame id on the wire
  // An empty name sits between two others, and the lists hold three names, two positions, four
  // efforts and no velocities, so lengths are carried independently.
  joints.name = {"shoulder", "", "elbow"};
  joints.position = {0.5, -0.5};
  joints.effort = {1.0, 2.0, 3.0, 4.0};
  return joints;
}

template <>
inline sensor_msgs::msg::LaserScan Sample() {
  sensor_msgs::msg::LaserScan scan;
  scan.header = SampleHeader("laser");
  scan.angle_min = -1.5f;
  scan.angle_max = 1.5f;
  scan.angle_increment = 0.01f;
  scan.time_increment = 1e-5f;
  scan.scan_time = 0.1f;
  scan.range_min = 0.05f;
  scan.range_max = 30.0f;
  // A long list of 1081 ranges beside just two intensities, so the two lists need not match in
  // length.
  scan.ranges = std::vector<float>(1081, 2.5f);
  scan.intensities = {0.0f, 7.0f};
  return scan;
}

template <>
inline sensor_msgs::msg::Range Sample() {
  sensor_msgs::msg::Range range;
  range.header = SampleHeader("sonar");
  range.radiation_type = 1;
  range.field_of_view = 0.3f;
  range.min_range = 0.02f;
  range.max_range = 4.0f;
  range.range = 1.75f;
  return range;
}

template <>
inline sensor_msgs::msg::Temperature Sample() {
  sensor_msgs::msg::Temperature temperature;
  temperature.header = SampleHeader("probe");
  // -40.125 is exact in binary (40 plus 1/8), so it compares equal after the round trip.
  temperature.temperature = -40.125;
  temperature.variance = 0.01;
  return temperature;
}

template <>
inline geometry_msgs::msg::Point Sample() {
  // Same values as the pose position, including the tiny z of 1e-300.
  return {-1.25, 2.5, 1e-300};
}

template <>
inline geometry_msgs::msg::Pose Sample() {
  return SamplePose();
}

template <>
inline geometry_msgs::msg::PoseStamped Sample() {
  geometry_msgs::msg::PoseStamped pose;
  pose.header = SampleHeader("map");
  pose.pose = SamplePose();
  return pose;
}

template <>
inline geometry_msgs::msg::Quaternion Sample() {
  return SampleRotation();
}

template <>
inline geometry_msgs::msg::TransformStamped Sample() {
  geometry_msgs::msg::TransformStamped transform;
  transform.header = SampleHeader("world");
  transform.child_frame_id = "gripper";
  transform.transform.translation = SampleVector(0.25);
  transform.transform.rotation = SampleRotation();
  return transform;
}

template <>
inline geometry_msgs::msg::Twist Sample() {
  return SampleTwist();
}

template <>
inline geometry_msgs::msg::TwistStamped Sample() {
  geometry_msgs::msg::TwistStamped twist;
  twist.header = SampleHeader("base_link");
  twist.twist = SampleTwist();
  return twist;
}

template <>
inline geometry_msgs::msg::Vector3 Sample() {
  // Base -7.0 gives (-7.0, 14.0, -7/3); the last value is not exact in binary, so it must pass
  // through bit for bit to compare equal.
  return SampleVector(-7.0);
}

template <>
inline geometry_msgs::msg::Wrench Sample() {
  return SampleWrench();
}

template <>
inline geometry_msgs::msg::WrenchStamped Sample() {
  geometry_msgs::msg::WrenchStamped wrench;
  wrench.header = SampleHeader("tool0");
  wrench.wrench = SampleWrench();
  return wrench;
}

template <>
inline nav_msgs::msg::Odometry Sample() {
  nav_msgs::msg::Odometry odometry;
  odometry.header = SampleHeader("odom");
  odometry.child_frame_id = "base_footprint";
  odometry.pose.pose = SamplePose();
  odometry.twist.twist = SampleTwist();
  return odometry;
}

template <>
inline std_msgs::msg::Bool Sample() {
  return {true};
}
template <>
inline std_msgs::msg::Empty Sample() {
  return {};
}
template <>
inline std_msgs::msg::Float32 Sample() {
  return {-3.5f};
}
template <>
inline std_msgs::msg::Float64 Sample() {
  return {1e-310};
}  // subnormal
template <>
inline std_msgs::msg::Int32 Sample() {
  // The int32 minimum written as an expression, because the literal 2147483648 does not fit in int
  // and would be negated as a wider type.
  return {-2147483647 - 1};
}
template <>
inline std_msgs::msg::Int64 Sample() {
  // Negative and beyond 32 bits, yet inside int64's range of about ±9.22e18.
  return {-9000000000000000000};
}
template <>
inline std_msgs::msg::String Sample() {
  // Non-ASCII bytes forming valid UTF-8, plus a newline.
  return {"h\xC3\xA9llo\n"};
}
template <>
inline std_msgs::msg::UInt8 Sample() {
  // Top of each unsigned range: 255 for uint8 here and 4294967295 for uint32 below.
  return {255};
}
template <>
inline std_msgs::msg::UInt32 Sample() {
  return {4294967295u};
}

template <>
inline trajectory_msgs::msg::JointTrajectoryPoint Sample() {
  trajectory_msgs::msg::JointTrajectoryPoint point;
  // Lists of two, one and three values with accelerations left empty. The wire carries
  // time_from_start as seconds in a double, here 3.25.
  point.positions = {1.0, 2.0};
  point.velocities = {-1.0};
  point.effort = {0.5, 0.25, 0.125};
  point.time_from_start.sec = 3;
  point.time_from_start.nanosec = 250000000;  // exact in binary, so it splits back exactly
  return point;
}

}  // namespace QzRos2Bridge::test
