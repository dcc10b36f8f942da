// Type support of the geometry_msgs messages.
#include "cdr/type_support_factory.hpp"
#include "msg/descriptors/geometry_msgs.hpp"

// Expands the type-support definition macro once for each of thirteen geometry_msgs messages, from
// Point to TransformStamped, one message per line spelled with its full namespace. The descriptors
// header is included first, so each expansion comes after the field-list declarations it follows.
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Point)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Vector3)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Quaternion)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Pose)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::PoseStamped)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::PoseWithCovariance)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Twist)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::TwistStamped)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::TwistWithCovariance)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Wrench)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::WrenchStamped)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Transform)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::TransformStamped)
