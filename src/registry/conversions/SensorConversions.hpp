// sensor_msgs, nav_msgs and trajectory_msgs. Lists are copied whole and in
// order; ROS fields without a wire counterpart (covariances, some frame ids)
// keep their default into ROS and are dropped out of ROS.
#pragma once

#include <nav_msgs/msg/odometry.hpp>
#include <sensor_msgs/msg/battery_state.hpp>
#include <sensor_msgs/msg/imu.hpp>
#include <sensor_msgs/msg/joint_state.hpp>
#include <sensor_msgs/msg/laser_scan.hpp>
#include <sensor_msgs/msg/range.hpp>
#include <sensor_msgs/msg/temperature.hpp>
#include <trajectory_msgs/msg/joint_trajectory_point.hpp>

#include "StampClock.hpp"
#include "qz_zenoh_shared/data_messages.pb.h"

namespace QzRos2Bridge {

void ToRos(qz_zenoh::BatteryState in, sensor_msgs::msg::BatteryState& out, const StampClock& clock);
void ToRos(qz_zenoh::Imu in, sensor_msgs::msg::Imu& out, const StampClock& clock);
void ToRos(qz_zenoh::JointState in, sensor_msgs::msg::JointState& out, const StampClock& clock);
void ToRos(qz_zenoh::LaserScan in, sensor_msgs::msg::LaserScan& out, const StampClock& clock);
void ToRos(qz_zenoh::Range in, sensor_msgs::msg::Range& out, const StampClock& clock);
void ToRos(qz_zenoh::Temperature in, sensor_msgs::msg::Temperature& out, const StampClock& clock);
void ToRos(qz_zenoh::Odometry in, nav_msgs::msg::Odometry& out, const StampClock& clock);
// Throws std::out_of_range when `time_from_start` has no Duration form
// (not finite, or whole seconds outside 32 bits); the relay drops the point.
void ToRos(const qz_zenoh::JointTrajectoryPoint& in,
           trajectory_msgs::msg::JointTrajectoryPoint& out);

void ToProto(const sensor_msgs::msg::BatteryState& in, qz_zenoh::BatteryState& out);
void ToProto(const sensor_msgs::msg::Imu& in, qz_zenoh::Imu& out);
void ToProto(const sensor_msgs::msg::JointState& in, qz_zenoh::JointState& out);
void ToProto(const sensor_msgs::msg::LaserScan& in, qz_zenoh::LaserScan& out);
void ToProto(const sensor_msgs::msg::Range& in, qz_zenoh::Range& out);
void ToProto(const sensor_msgs::msg::Temperature& in, qz_zenoh::Temperature& out);
void ToProto(const nav_msgs::msg::Odometry& in, qz_zenoh::Odometry& out);
void ToProto(const trajectory_msgs::msg::JointTrajectoryPoint& in,
             qz_zenoh::JointTrajectoryPoint& out);

}  // namespace QzRos2Bridge
