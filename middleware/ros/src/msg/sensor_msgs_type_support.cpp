// Type support of the sensor_msgs messages.
#include "cdr/type_support_factory.hpp"
#include "msg/descriptors/sensor_msgs.hpp"

// Expands the type-support definition macro for six sensor_msgs messages, BatteryState through
// Temperature, after the descriptors header so each expansion follows its message's declared field
// list.
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::BatteryState)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::Imu)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::JointState)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::LaserScan)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::Range)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::Temperature)
