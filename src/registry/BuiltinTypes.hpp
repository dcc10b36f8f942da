// The 27 bridged pairs of ROS type and wire message, in registration order.
#pragma once

#include "conversions/Conversions.hpp"

namespace QzRos2Bridge {

// Calls registry.Register<RosT, ProtoT>(name) once per bridged type.
template <typename Registry>
void RegisterBuiltinTypesIn(Registry& registry) {
  // The template keyword is needed because Registry is a template parameter, making Register a
  // member template of a dependent type; nothing else is asked of Registry. The first template
  // argument is the ROS type, the second the wire message, and the string is the ROS type's full
  // name.
  registry.template Register<sensor_msgs::msg::BatteryState, qz_zenoh::BatteryState>(
      "sensor_msgs/msg/BatteryState");
  registry.template Register<sensor_msgs::msg::Imu, qz_zenoh::Imu>("sensor_msgs/msg/Imu");
  registry.template Register<sensor_msgs::msg::JointState, qz_zenoh::JointState>(
      "sensor_msgs/msg/JointState");
  registry.template Register<sensor_msgs::msg::LaserScan, qz_zenoh::LaserScan>(
      "sensor_msgs/msg/LaserScan");
  registry.template Register<sensor_msgs::msg::Range, qz_zenoh::Range>("sensor_msgs/msg/Range");
  registry.template Register<sensor_msgs::msg::Temperature, qz_zenoh::Temperature>(
      "sensor_msgs/msg/Temperature");
  // Point and Vector3 both travel as the wire Vector3.
  registry.template Register<geometry_msgs::msg::Point, qz_zenoh::Vector3>(
      "geometry_msgs/msg/Point");
  // The geometry_msgs entries run alphabetically, so each stamped form follows its plain one where
  // both exist.
  registry.template Register<geometry_msgs::msg::Pose, qz_zenoh::Pose>("geometry_msgs/msg/Pose");
  registry.template Register<geometry_msgs::msg::PoseStamped, qz_zenoh::PoseStamped>(
      "geometry_msgs/msg/PoseStamped");
  registry.template Register<geometry_msgs::msg::Quaternion, qz_zenoh::Quaternion>(
      "geometry_msgs/msg/Quaternion");
  registry.template Register<geometry_msgs::msg::TransformStamped, qz_zenoh::TransformStamped>(
      "geometry_msgs/msg/TransformStamped");
  registry.template Register<geometry_msgs::msg::Twist, qz_zenoh::Twist>("geometry_msgs/msg/Twist");
  registry.template Register<geometry_msgs::msg::TwistStamped, qz_zenoh::TwistStamped>(
      "geometry_msgs/msg/TwistStamped");
  // This is the second use of the wire Vector3, under a different ROS type and name.
  registry.template Register<geometry_msgs::msg::Vector3, qz_zenoh::Vector3>(
      "geometry_msgs/msg/Vector3");
  registry.template Register<geometry_msgs::msg::Wrench, qz_zenoh::Wrench>(
      "geometry_msgs/msg/Wrench");
  registry.template Register<geometry_msgs::msg::WrenchStamped, qz_zenoh::WrenchStamped>(
      "geometry_msgs/msg/WrenchStamped");
  // After sensor_msgs and geometry_msgs come nav_msgs, std_msgs and trajectory_msgs, one block
  // each; nav_msgs has only Odometry.
  registry.template Register<nav_msgs::msg::Odometry, qz_zenoh::Odometry>("nav_msgs/msg/Odometry");
  // Each std_msgs type maps to a wire message with the same short name, so Empty also gets its own
  // registration.
  registry.template Register<std_msgs::msg::Bool, qz_zenoh::Bool>("std_msgs/msg/Bool");
  registry.template Register<std_msgs::msg::Empty, qz_zenoh::Empty>("std_msgs/msg/Empty");
  registry.template Register<std_msgs::msg::Float32, qz_zenoh::Float32>("std_msgs/msg/Float32");
  registry.template Register<std_msgs::msg::Float64, qz_zenoh::Float64>("std_msgs/msg/Float64");
  registry.template Register<std_msgs::msg::Int32, qz_zenoh::Int32>("std_msgs/msg/Int32");
  registry.template Register<std_msgs::msg::Int64, qz_zenoh::Int64>("std_msgs/msg/Int64");
  registry.template Register<std_msgs::msg::String, qz_zenoh::String>("std_msgs/msg/String");
  registry.template Register<std_msgs::msg::UInt8, qz_zenoh::UInt8>("std_msgs/msg/UInt8");
  registry.template Register<std_msgs::msg::UInt32, qz_zenoh::UInt32>("std_msgs/msg/UInt32");
  // The 27th and last registration, and the only trajectory_msgs type.
  registry.template Register<trajectory_msgs::msg::JointTrajectoryPoint,
                             qz_zenoh::JointTrajectoryPoint>(
      "trajectory_msgs/msg/JointTrajectoryPoint");
}

}  // namespace QzRos2Bridge
