// The ROS message sensor_msgs/msg/Imu.
#pragma once

#include <array>
#include <cstdint>

#include "geometry_msgs/msg/quaternion.hpp"
#include "geometry_msgs/msg/vector3.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"
#include "std_msgs/msg/header.hpp"

namespace sensor_msgs::msg
{

struct Imu
{
  std_msgs::msg::Header header{};
  geometry_msgs::msg::Quaternion orientation{};
  // Each covariance is a fixed array of 9 doubles, so the codec writes no count: 72 bytes,
  // 8-aligned from the body start. It defaults to all zeros.
  std::array<double, 9> orientation_covariance{};
  geometry_msgs::msg::Vector3 angular_velocity{};
  std::array<double, 9> angular_velocity_covariance{};
  geometry_msgs::msg::Vector3 linear_acceleration{};
  std::array<double, 9> linear_acceleration_covariance{};

  QZ_ROS_MESSAGE_MEMBERS(Imu)
};

}  // namespace sensor_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::Imu)
