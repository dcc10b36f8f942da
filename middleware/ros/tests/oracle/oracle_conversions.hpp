// Our message structs copied field by field into the classes fastddsgen
// generates from ros_messages.idl, and which generated class (and DDS type
// support) belongs to which struct. Field names are the same on both sides;
// the conversion knows nothing about CDR.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ros_messagesPubSubTypes.h"

#include "builtin_interfaces/msg/duration.hpp"
#include "builtin_interfaces/msg/time.hpp"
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
#include "nav_msgs/msg/odometry.hpp"
#include "rmw_dds_common/msg/gid.hpp"
#include "rmw_dds_common/msg/node_entities_info.hpp"
#include "rmw_dds_common/msg/participant_entities_info.hpp"
#include "sensor_msgs/msg/battery_state.hpp"
#include "sensor_msgs/msg/imu.hpp"
#include "sensor_msgs/msg/joint_state.hpp"
#include "sensor_msgs/msg/laser_scan.hpp"
#include "sensor_msgs/msg/range.hpp"
#include "sensor_msgs/msg/temperature.hpp"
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
#include "trajectory_msgs/msg/joint_trajectory_point.hpp"

namespace qz_ros_oracle
{

// The primary template is left undefined. Using OracleOf with a struct that has no QZ_ORACLE_PAIR
// entry is therefore a compile error rather than a silent fallback.
template <typename T>
struct OracleOf;

// For Pkg::msg::Name this yields type = oracle::Pkg::msg::Name, the generated data class, and
// pubsub = oracle::Pkg::msg::NamePubSubType. The pubsub name is built by token pasting, so it
// needs no separate argument.
#define QZ_ORACLE_PAIR(Pkg, Name)                      \
  template <>                                          \
  struct OracleOf<Pkg::msg::Name>                      \
  {                                                    \
    using type = oracle::Pkg::msg::Name;               \
    using pubsub = oracle::Pkg::msg::Name##PubSubType; \
  };

// One specialization per message struct. Any struct the tests name through OracleOf must appear
// here under exactly its package and type name.
QZ_ORACLE_PAIR(builtin_interfaces, Time)
QZ_ORACLE_PAIR(builtin_interfaces, Duration)
QZ_ORACLE_PAIR(std_msgs, Header)
QZ_ORACLE_PAIR(std_msgs, Bool)
QZ_ORACLE_PAIR(std_msgs, Empty)
QZ_ORACLE_PAIR(std_msgs, Float32)
QZ_ORACLE_PAIR(std_msgs, Float64)
QZ_ORACLE_PAIR(std_msgs, Int32)
QZ_ORACLE_PAIR(std_msgs, Int64)
QZ_ORACLE_PAIR(std_msgs, String)
QZ_ORACLE_PAIR(std_msgs, UInt8)
QZ_ORACLE_PAIR(std_msgs, UInt32)
QZ_ORACLE_PAIR(geometry_msgs, Point)
QZ_ORACLE_PAIR(geometry_msgs, Vector3)
QZ_ORACLE_PAIR(geometry_msgs, Quaternion)
QZ_ORACLE_PAIR(geometry_msgs, Pose)
QZ_ORACLE_PAIR(geometry_msgs, PoseStamped)
QZ_ORACLE_PAIR(geometry_msgs, PoseWithCovariance)
QZ_ORACLE_PAIR(geometry_msgs, Twist)
QZ_ORACLE_PAIR(geometry_msgs, TwistStamped)
QZ_ORACLE_PAIR(geometry_msgs, TwistWithCovariance)
QZ_ORACLE_PAIR(geometry_msgs, Wrench)
QZ_ORACLE_PAIR(geometry_msgs, WrenchStamped)
QZ_ORACLE_PAIR(geometry_msgs, Transform)
QZ_ORACLE_PAIR(geometry_msgs, TransformStamped)
QZ_ORACLE_PAIR(sensor_msgs, BatteryState)
QZ_ORACLE_PAIR(sensor_msgs, Imu)
QZ_ORACLE_PAIR(sensor_msgs, JointState)
QZ_ORACLE_PAIR(sensor_msgs, LaserScan)
QZ_ORACLE_PAIR(sensor_msgs, Range)
QZ_ORACLE_PAIR(sensor_msgs, Temperature)
QZ_ORACLE_PAIR(nav_msgs, Odometry)
QZ_ORACLE_PAIR(trajectory_msgs, JointTrajectoryPoint)
QZ_ORACLE_PAIR(rmw_dds_common, Gid)
QZ_ORACLE_PAIR(rmw_dds_common, NodeEntitiesInfo)
QZ_ORACLE_PAIR(rmw_dds_common, ParticipantEntitiesInfo)

#undef QZ_ORACLE_PAIR

template <typename T>
requires std::is_arithmetic_v<T> || std::is_same_v<T, std::string> T to_oracle(const T & value)
{
  // Leaf case for values that have the same type on both sides: numbers, bool and std::string are
  // returned as copies. The requires clause keeps this template from matching message structs.
  // Without it, a struct with no converting overload would pass through as itself and produce a
  // type mismatch in the generated setter instead of a missing overload.
  return value;
}

template <typename T, std::size_t N>
requires std::is_arithmetic_v<T> std::array<T, N> to_oracle(const std::array<T, N> & value)
{
  // Fixed-size arrays of numbers, such as covariance matrices and Gid data, are copied unchanged.
  // Arrays whose elements are structs do not satisfy the constraint and have no overload here.
  return value;
}

// The declarations come before the vector template for a reason. Its unqualified to_oracle call
// finds non-ADL candidates only among those visible at its definition. ADL on our message types
// searches their own namespaces, not qz_ros_oracle. Without these, vector<Gid> or
// vector<NodeEntitiesInfo> would find no match. They also let the definitions below call each
// other in any order.
inline oracle::builtin_interfaces::msg::Time to_oracle(const builtin_interfaces::msg::Time & m);
inline oracle::builtin_interfaces::msg::Duration to_oracle(
  const builtin_interfaces::msg::Duration & m);
inline oracle::std_msgs::msg::Header to_oracle(const std_msgs::msg::Header & m);
inline oracle::std_msgs::msg::Bool to_oracle(const std_msgs::msg::Bool & m);
inline oracle::std_msgs::msg::Empty to_oracle(const std_msgs::msg::Empty & m);
inline oracle::std_msgs::msg::Float32 to_oracle(const std_msgs::msg::Float32 & m);
inline oracle::std_msgs::msg::Float64 to_oracle(const std_msgs::msg::Float64 & m);
inline oracle::std_msgs::msg::Int32 to_oracle(const std_msgs::msg::Int32 & m);
inline oracle::std_msgs::msg::Int64 to_oracle(const std_msgs::msg::Int64 & m);
inline oracle::std_msgs::msg::String to_oracle(const std_msgs::msg::String & m);
inline oracle::std_msgs::msg::UInt8 to_oracle(const std_msgs::msg::UInt8 & m);
inline oracle::std_msgs::msg::UInt32 to_oracle(const std_msgs::msg::UInt32 & m);
inline oracle::geometry_msgs::msg::Point to_oracle(const geometry_msgs::msg::Point & m);
inline oracle::geometry_msgs::msg::Vector3 to_oracle(const geometry_msgs::msg::Vector3 & m);
inline oracle::geometry_msgs::msg::Quaternion to_oracle(const geometry_msgs::msg::Quaternion & m);
inline oracle::geometry_msgs::msg::Pose to_oracle(const geometry_msgs::msg::Pose & m);
inline oracle::geometry_msgs::msg::PoseStamped to_oracle(const geometry_msgs::msg::PoseStamped & m);
inline oracle::geometry_msgs::msg::PoseWithCovariance to_oracle(
  const geometry_msgs::msg::PoseWithCovariance & m);
inline oracle::geometry_msgs::msg::Twist to_oracle(const geometry_msgs::msg::Twist & m);
inline oracle::geometry_msgs::msg::TwistStamped to_oracle(
  const geometry_msgs::msg::TwistStamped & m);
inline oracle::geometry_msgs::msg::TwistWithCovariance to_oracle(
  const geometry_msgs::msg::TwistWithCovariance & m);
inline oracle::geometry_msgs::msg::Wrench to_oracle(const geometry_msgs::msg::Wrench & m);
inline oracle::geometry_msgs::msg::WrenchStamped to_oracle(
  const geometry_msgs::msg::WrenchStamped & m);
inline oracle::geometry_msgs::msg::Transform to_oracle(const geometry_msgs::msg::Transform & m);
inline oracle::geometry_msgs::msg::TransformStamped to_oracle(
  const geometry_msgs::msg::TransformStamped & m);
inline oracle::sensor_msgs::msg::BatteryState to_oracle(const sensor_msgs::msg::BatteryState & m);
inline oracle::sensor_msgs::msg::Imu to_oracle(const sensor_msgs::msg::Imu & m);
inline oracle::sensor_msgs::msg::JointState to_oracle(const sensor_msgs::msg::JointState & m);
inline oracle::sensor_msgs::msg::LaserScan to_oracle(const sensor_msgs::msg::LaserScan & m);
inline oracle::sensor_msgs::msg::Range to_oracle(const sensor_msgs::msg::Range & m);
inline oracle::sensor_msgs::msg::Temperature to_oracle(const sensor_msgs::msg::Temperature & m);
inline oracle::nav_msgs::msg::Odometry to_oracle(const nav_msgs::msg::Odometry & m);
inline oracle::trajectory_msgs::msg::JointTrajectoryPoint to_oracle(
  const trajectory_msgs::msg::JointTrajectoryPoint & m);
inline oracle::rmw_dds_common::msg::Gid to_oracle(const rmw_dds_common::msg::Gid & m);
inline oracle::rmw_dds_common::msg::NodeEntitiesInfo to_oracle(
  const rmw_dds_common::msg::NodeEntitiesInfo & m);
inline oracle::rmw_dds_common::msg::ParticipantEntitiesInfo to_oracle(
  const rmw_dds_common::msg::ParticipantEntitiesInfo & m);

template <typename T>
auto to_oracle(const std::vector<T> & values)
{
  // The element type is whatever the matching to_oracle returns. For example, vector<float> stays
  // vector<float>, vector<std::string> stays vector<std::string>, and vector<Gid> becomes
  // vector<oracle::rmw_dds_common::msg::Gid>.
  std::vector<decltype(to_oracle(std::declval<const T &>()))> out;
  // Reserving the full size first means push_back never reallocates. An empty input gives an empty
  // output vector.
  out.reserve(values.size());
  for (const auto & value : values) {
    out.push_back(to_oracle(value));
  }
  return out;
}

// Every struct conversion follows this pattern. It default-constructs the generated class and sets
// each field through the setter of the same name, with the value passed through to_oracle. A field
// left out would keep the generated class's default and show up only as a byte or equality
// mismatch in the tests.
inline oracle::builtin_interfaces::msg::Time to_oracle(const builtin_interfaces::msg::Time & m)
{
  oracle::builtin_interfaces::msg::Time o;
  // Even plain scalars go through to_oracle, so if a field's type changes to a struct, overload
  // resolution picks the converting overload.
  o.sec(to_oracle(m.sec));
  o.nanosec(to_oracle(m.nanosec));
  return o;
}

inline oracle::builtin_interfaces::msg::Duration to_oracle(
  const builtin_interfaces::msg::Duration & m)
{
  oracle::builtin_interfaces::msg::Duration o;
  o.sec(to_oracle(m.sec));
  o.nanosec(to_oracle(m.nanosec));
  return o;
}

inline oracle::std_msgs::msg::Header to_oracle(const std_msgs::msg::Header & m)
{
  oracle::std_msgs::msg::Header o;
  // A nested message converts recursively: stamp uses the Time overload above, and frame_id uses
  // the string pass-through.
  o.stamp(to_oracle(m.stamp));
  o.frame_id(to_oracle(m.frame_id));
  return o;
}

inline oracle::std_msgs::msg::Bool to_oracle(const std_msgs::msg::Bool & m)
{
  oracle::std_msgs::msg::Bool o;
  o.data(to_oracle(m.data));
  return o;
}

inline oracle::std_msgs::msg::Empty to_oracle(const std_msgs::msg::Empty & m)
{
  oracle::std_msgs::msg::Empty o;
  // The placeholder member is copied like any other field, so both sides serialize the same value
  // for it.
  o.structure_needs_at_least_one_member(to_oracle(m.structure_needs_at_least_one_member));
  return o;
}

inline oracle::std_msgs::msg::Float32 to_oracle(const std_msgs::msg::Float32 & m)
{
  oracle::std_msgs::msg::Float32 o;
  o.data(to_oracle(m.data));
  return o;
}

inline oracle::std_msgs::msg::Float64 to_oracle(const std_msgs::msg::Float64 & m)
{
  oracle::std_msgs::msg::Float64 o;
  o.data(to_oracle(m.data));
  return o;
}

inline oracle::std_msgs::msg::Int32 to_oracle(const std_msgs::msg::Int32 & m)
{
  oracle::std_msgs::msg::Int32 o;
  o.data(to_oracle(m.data));
  return o;
}

inline oracle::std_msgs::msg::Int64 to_oracle(const std_msgs::msg::Int64 & m)
{
  oracle::std_msgs::msg::Int64 o;
  o.data(to_oracle(m.data));
  return o;
}

inline oracle::std_msgs::msg::String to_oracle(const std_msgs::msg::String & m)
{
  oracle::std_msgs::msg::String o;
  o.data(to_oracle(m.data));
  return o;
}

inline oracle::std_msgs::msg::UInt8 to_oracle(const std_msgs::msg::UInt8 & m)
{
  oracle::std_msgs::msg::UInt8 o;
  o.data(to_oracle(m.data));
  return o;
}

inline oracle::std_msgs::msg::UInt32 to_oracle(const std_msgs::msg::UInt32 & m)
{
  oracle::std_msgs::msg::UInt32 o;
  o.data(to_oracle(m.data));
  return o;
}

inline oracle::geometry_msgs::msg::Point to_oracle(const geometry_msgs::msg::Point & m)
{
  oracle::geometry_msgs::msg::Point o;
  o.x(to_oracle(m.x));
  o.y(to_oracle(m.y));
  o.z(to_oracle(m.z));
  return o;
}

inline oracle::geometry_msgs::msg::Vector3 to_oracle(const geometry_msgs::msg::Vector3 & m)
{
  oracle::geometry_msgs::msg::Vector3 o;
  o.x(to_oracle(m.x));
  o.y(to_oracle(m.y));
  o.z(to_oracle(m.z));
  return o;
}

inline oracle::geometry_msgs::msg::Quaternion to_oracle(const geometry_msgs::msg::Quaternion & m)
{
  oracle::geometry_msgs::msg::Quaternion o;
  // All four components are set, w included. A default message therefore carries our struct's w
  // into the generated class, whatever the generated default is.
  o.x(to_oracle(m.x));
  o.y(to_oracle(m.y));
  o.z(to_oracle(m.z));
  o.w(to_oracle(m.w));
  return o;
}

inline oracle::geometry_msgs::msg::Pose to_oracle(const geometry_msgs::msg::Pose & m)
{
  oracle::geometry_msgs::msg::Pose o;
  // position and orientation convert through the Point and Quaternion overloads.
  o.position(to_oracle(m.position));
  o.orientation(to_oracle(m.orientation));
  return o;
}

inline oracle::geometry_msgs::msg::PoseStamped to_oracle(const geometry_msgs::msg::PoseStamped & m)
{
  oracle::geometry_msgs::msg::PoseStamped o;
  o.header(to_oracle(m.header));
  o.pose(to_oracle(m.pose));
  return o;
}

inline oracle::geometry_msgs::msg::PoseWithCovariance to_oracle(
  const geometry_msgs::msg::PoseWithCovariance & m)
{
  oracle::geometry_msgs::msg::PoseWithCovariance o;
  o.pose(to_oracle(m.pose));
  // The covariance is a fixed numeric array, so the std::array pass-through copies it whole.
  o.covariance(to_oracle(m.covariance));
  return o;
}

inline oracle::geometry_msgs::msg::Twist to_oracle(const geometry_msgs::msg::Twist & m)
{
  oracle::geometry_msgs::msg::Twist o;
  o.linear(to_oracle(m.linear));
  o.angular(to_oracle(m.angular));
  return o;
}

inline oracle::geometry_msgs::msg::TwistStamped to_oracle(
  const geometry_msgs::msg::TwistStamped & m)
{
  oracle::geometry_msgs::msg::TwistStamped o;
  o.header(to_oracle(m.header));
  o.twist(to_oracle(m.twist));
  return o;
}

inline oracle::geometry_msgs::msg::TwistWithCovariance to_oracle(
  const geometry_msgs::msg::TwistWithCovariance & m)
{
  oracle::geometry_msgs::msg::TwistWithCovariance o;
  o.twist(to_oracle(m.twist));
  // Same as PoseWithCovariance: the nested twist converts recursively and the covariance array is
  // copied as is.
  o.covariance(to_oracle(m.covariance));
  return o;
}

inline oracle::geometry_msgs::msg::Wrench to_oracle(const geometry_msgs::msg::Wrench & m)
{
  oracle::geometry_msgs::msg::Wrench o;
  o.force(to_oracle(m.force));
  o.torque(to_oracle(m.torque));
  return o;
}

inline oracle::geometry_msgs::msg::WrenchStamped to_oracle(
  const geometry_msgs::msg::WrenchStamped & m)
{
  oracle::geometry_msgs::msg::WrenchStamped o;
  o.header(to_oracle(m.header));
  o.wrench(to_oracle(m.wrench));
  return o;
}

inline oracle::geometry_msgs::msg::Transform to_oracle(const geometry_msgs::msg::Transform & m)
{
  oracle::geometry_msgs::msg::Transform o;
  o.translation(to_oracle(m.translation));
  o.rotation(to_oracle(m.rotation));
  return o;
}

inline oracle::geometry_msgs::msg::TransformStamped to_oracle(
  const geometry_msgs::msg::TransformStamped & m)
{
  oracle::geometry_msgs::msg::TransformStamped o;
  o.header(to_oracle(m.header));
  // The order of setter calls does not matter for the bytes. These calls only assign members; the
  // wire order comes from the generated class's serialize.
  o.child_frame_id(to_oracle(m.child_frame_id));
  o.transform(to_oracle(m.transform));
  return o;
}

inline oracle::sensor_msgs::msg::BatteryState to_oracle(const sensor_msgs::msg::BatteryState & m)
{
  oracle::sensor_msgs::msg::BatteryState o;
  // BatteryState mixes a header, float scalars, integer status codes, a bool, float sequences and
  // strings. Each one resolves to the matching overload by its own type.
  o.header(to_oracle(m.header));
  o.voltage(to_oracle(m.voltage));
  o.temperature(to_oracle(m.temperature));
  o.current(to_oracle(m.current));
  o.charge(to_oracle(m.charge));
  o.capacity(to_oracle(m.capacity));
  o.design_capacity(to_oracle(m.design_capacity));
  o.percentage(to_oracle(m.percentage));
  o.power_supply_status(to_oracle(m.power_supply_status));
  o.power_supply_health(to_oracle(m.power_supply_health));
  o.power_supply_technology(to_oracle(m.power_supply_technology));
  o.present(to_oracle(m.present));
  // The cell sequences go through the vector template with arithmetic elements, so the values are
  // copied and an empty sequence stays empty.
  o.cell_voltage(to_oracle(m.cell_voltage));
  o.cell_temperature(to_oracle(m.cell_temperature));
  o.location(to_oracle(m.location));
  o.serial_number(to_oracle(m.serial_number));
  return o;
}

inline oracle::sensor_msgs::msg::Imu to_oracle(const sensor_msgs::msg::Imu & m)
{
  oracle::sensor_msgs::msg::Imu o;
  o.header(to_oracle(m.header));
  o.orientation(to_oracle(m.orientation));
  // The three covariance fields are fixed arrays, copied unchanged. The vector fields between them
  // convert recursively.
  o.orientation_covariance(to_oracle(m.orientation_covariance));
  o.angular_velocity(to_oracle(m.angular_velocity));
  o.angular_velocity_covariance(to_oracle(m.angular_velocity_covariance));
  o.linear_acceleration(to_oracle(m.linear_acceleration));
  o.linear_acceleration_covariance(to_oracle(m.linear_acceleration_covariance));
  return o;
}

inline oracle::sensor_msgs::msg::JointState to_oracle(const sensor_msgs::msg::JointState & m)
{
  oracle::sensor_msgs::msg::JointState o;
  o.header(to_oracle(m.header));
  // name is a sequence of strings: the vector template calls the string pass-through once per
  // element.
  o.name(to_oracle(m.name));
  o.position(to_oracle(m.position));
  o.velocity(to_oracle(m.velocity));
  o.effort(to_oracle(m.effort));
  return o;
}

inline oracle::sensor_msgs::msg::LaserScan to_oracle(const sensor_msgs::msg::LaserScan & m)
{
  oracle::sensor_msgs::msg::LaserScan o;
  o.header(to_oracle(m.header));
  o.angle_min(to_oracle(m.angle_min));
  o.angle_max(to_oracle(m.angle_max));
  o.angle_increment(to_oracle(m.angle_increment));
  o.time_increment(to_oracle(m.time_increment));
  o.scan_time(to_oracle(m.scan_time));
  o.range_min(to_oracle(m.range_min));
  o.range_max(to_oracle(m.range_max));
  // ranges and intensities can differ in length. Each is converted separately, and neither is
  // checked against the other.
  o.ranges(to_oracle(m.ranges));
  o.intensities(to_oracle(m.intensities));
  return o;
}

inline oracle::sensor_msgs::msg::Range to_oracle(const sensor_msgs::msg::Range & m)
{
  oracle::sensor_msgs::msg::Range o;
  o.header(to_oracle(m.header));
  o.radiation_type(to_oracle(m.radiation_type));
  o.field_of_view(to_oracle(m.field_of_view));
  o.min_range(to_oracle(m.min_range));
  o.max_range(to_oracle(m.max_range));
  o.range(to_oracle(m.range));
  o.variance(to_oracle(m.variance));
  return o;
}

inline oracle::sensor_msgs::msg::Temperature to_oracle(const sensor_msgs::msg::Temperature & m)
{
  oracle::sensor_msgs::msg::Temperature o;
  o.header(to_oracle(m.header));
  o.temperature(to_oracle(m.temperature));
  o.variance(to_oracle(m.variance));
  return o;
}

inline oracle::nav_msgs::msg::Odometry to_oracle(const nav_msgs::msg::Odometry & m)
{
  oracle::nav_msgs::msg::Odometry o;
  o.header(to_oracle(m.header));
  o.child_frame_id(to_oracle(m.child_frame_id));
  // pose and twist are the WithCovariance messages, each bringing its own nested conversion and
  // covariance array.
  o.pose(to_oracle(m.pose));
  o.twist(to_oracle(m.twist));
  return o;
}

inline oracle::trajectory_msgs::msg::JointTrajectoryPoint to_oracle(
  const trajectory_msgs::msg::JointTrajectoryPoint & m)
{
  oracle::trajectory_msgs::msg::JointTrajectoryPoint o;
  // Four numeric sequences that may each be empty or any length, followed by a Duration converted
  // through its own overload.
  o.positions(to_oracle(m.positions));
  o.velocities(to_oracle(m.velocities));
  o.accelerations(to_oracle(m.accelerations));
  o.effort(to_oracle(m.effort));
  o.time_from_start(to_oracle(m.time_from_start));
  return o;
}

inline oracle::rmw_dds_common::msg::Gid to_oracle(const rmw_dds_common::msg::Gid & m)
{
  oracle::rmw_dds_common::msg::Gid o;
  // data is a fixed numeric array, copied through the std::array overload.
  o.data(to_oracle(m.data));
  return o;
}

inline oracle::rmw_dds_common::msg::NodeEntitiesInfo to_oracle(
  const rmw_dds_common::msg::NodeEntitiesInfo & m)
{
  oracle::rmw_dds_common::msg::NodeEntitiesInfo o;
  o.node_namespace(to_oracle(m.node_namespace));
  o.node_name(to_oracle(m.node_name));
  // Each gid sequence is a vector of Gid. The vector template can find the Gid overload here only
  // because that overload is declared above the template.
  o.reader_gid_seq(to_oracle(m.reader_gid_seq));
  o.writer_gid_seq(to_oracle(m.writer_gid_seq));
  return o;
}

inline oracle::rmw_dds_common::msg::ParticipantEntitiesInfo to_oracle(
  const rmw_dds_common::msg::ParticipantEntitiesInfo & m)
{
  oracle::rmw_dds_common::msg::ParticipantEntitiesInfo o;
  o.gid(to_oracle(m.gid));
  // A two-level nesting: each NodeEntitiesInfo element itself converts two Gid sequences and two
  // strings.
  o.node_entities_info_seq(to_oracle(m.node_entities_info_seq));
  return o;
}

}  // namespace qz_ros_oracle
