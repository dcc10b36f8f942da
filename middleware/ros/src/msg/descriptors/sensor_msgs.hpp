// CDR field lists of the sensor_msgs messages, in wire order.
#pragma once

#include "cdr/message_descriptor.hpp"
#include "msg/descriptors/geometry_msgs.hpp"
#include "msg/descriptors/std_msgs.hpp"
#include "sensor_msgs/msg/battery_state.hpp"
#include "sensor_msgs/msg/imu.hpp"
#include "sensor_msgs/msg/joint_state.hpp"
#include "sensor_msgs/msg/laser_scan.hpp"
#include "sensor_msgs/msg/range.hpp"
#include "sensor_msgs/msg/temperature.hpp"

namespace rosidl_typesupport_qz::cdr
{

// Fixed arrays, such as the 9-element Imu covariances, use the same field form as variable-length
// sequences. The sequences are cell_voltage, cell_temperature, the JointState name, position,
// velocity and effort lists, and the LaserScan ranges and intensities, and no per-field marker
// tells the two kinds apart here. Each of these messages starts with the std_msgs Header. For
// example, a LaserScan with 360 ranges and no intensities carries a count of 360 followed by 360
// float32 values, then a count of 0. The uint8 status, health, technology and radiation_type
// fields hold the ROS constants of their messages.
QZ_ROS_MESSAGE_DESCRIPTOR(
  sensor_msgs, BatteryState,
  "RIHS01_4bee5dfce981c98faa6828b868307a0a73f992ed0789f374ee96c8f840e69741",
  field("header", &M::header), field("voltage", &M::voltage), field("temperature", &M::temperature),
  field("current", &M::current), field("charge", &M::charge), field("capacity", &M::capacity),
  field("design_capacity", &M::design_capacity), field("percentage", &M::percentage),
  field("power_supply_status", &M::power_supply_status),
  field("power_supply_health", &M::power_supply_health),
  field("power_supply_technology", &M::power_supply_technology), field("present", &M::present),
  field("cell_voltage", &M::cell_voltage), field("cell_temperature", &M::cell_temperature),
  field("location", &M::location), field("serial_number", &M::serial_number))

QZ_ROS_MESSAGE_DESCRIPTOR(
  sensor_msgs, Imu, "RIHS01_7d9a00ff131080897a5ec7e26e315954b8eae3353c3f995c55faf71574000b5b",
  field("header", &M::header), field("orientation", &M::orientation),
  field("orientation_covariance", &M::orientation_covariance),
  field("angular_velocity", &M::angular_velocity),
  field("angular_velocity_covariance", &M::angular_velocity_covariance),
  field("linear_acceleration", &M::linear_acceleration),
  field("linear_acceleration_covariance", &M::linear_acceleration_covariance))

QZ_ROS_MESSAGE_DESCRIPTOR(
  sensor_msgs, JointState,
  "RIHS01_a13ee3a330e346c9d87b5aa18d24e11690752bd33a0350f11c5882bc9179260e",
  field("header", &M::header), field("name", &M::name), field("position", &M::position),
  field("velocity", &M::velocity), field("effort", &M::effort))

QZ_ROS_MESSAGE_DESCRIPTOR(
  sensor_msgs, LaserScan, "RIHS01_64c191398013af96509d518dac71d5164f9382553fce5c1f8cca5be7924bd828",
  field("header", &M::header), field("angle_min", &M::angle_min), field("angle_max", &M::angle_max),
  field("angle_increment", &M::angle_increment), field("time_increment", &M::time_increment),
  field("scan_time", &M::scan_time), field("range_min", &M::range_min),
  field("range_max", &M::range_max), field("ranges", &M::ranges),
  field("intensities", &M::intensities))

QZ_ROS_MESSAGE_DESCRIPTOR(
  sensor_msgs, Range, "RIHS01_b42b62562e93cbfe9d42b82fe5994dfa3d63d7d5c90a317981703f7388adff3a",
  field("header", &M::header), field("radiation_type", &M::radiation_type),
  field("field_of_view", &M::field_of_view), field("min_range", &M::min_range),
  field("max_range", &M::max_range), field("range", &M::range), field("variance", &M::variance))

QZ_ROS_MESSAGE_DESCRIPTOR(
  sensor_msgs, Temperature,
  "RIHS01_72514a14126ab9f8a9abec974c78e5610a367b59db5da355ff1fb982d5bad4b8",
  field("header", &M::header), field("temperature", &M::temperature),
  field("variance", &M::variance))

}  // namespace rosidl_typesupport_qz::cdr
