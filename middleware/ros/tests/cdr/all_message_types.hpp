// Every message type the layer ships, as one list for typed tests.
#pragma once

#include <gtest/gtest.h>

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

namespace qz_ros_test
{

using AllMessageTypes = ::testing::Types<
  builtin_interfaces::msg::Time, builtin_interfaces::msg::Duration, std_msgs::msg::Header,
  std_msgs::msg::Bool, std_msgs::msg::Empty, std_msgs::msg::Float32, std_msgs::msg::Float64,
  std_msgs::msg::Int32, std_msgs::msg::Int64, std_msgs::msg::String, std_msgs::msg::UInt8,
  std_msgs::msg::UInt32, geometry_msgs::msg::Point, geometry_msgs::msg::Vector3,
  geometry_msgs::msg::Quaternion, geometry_msgs::msg::Pose, geometry_msgs::msg::PoseStamped,
  geometry_msgs::msg::PoseWithCovariance, geometry_msgs::msg::Twist,
  geometry_msgs::msg::TwistStamped, geometry_msgs::msg::TwistWithCovariance,
  geometry_msgs::msg::Wrench, geometry_msgs::msg::WrenchStamped, geometry_msgs::msg::Transform,
  geometry_msgs::msg::TransformStamped, sensor_msgs::msg::BatteryState, sensor_msgs::msg::Imu,
  sensor_msgs::msg::JointState, sensor_msgs::msg::LaserScan, sensor_msgs::msg::Range,
  sensor_msgs::msg::Temperature, nav_msgs::msg::Odometry,
  trajectory_msgs::msg::JointTrajectoryPoint, rmw_dds_common::msg::Gid,
  rmw_dds_common::msg::NodeEntitiesInfo, rmw_dds_common::msg::ParticipantEntitiesInfo>;

}  // namespace qz_ros_test
