// Type support of the std_msgs messages.
#include "cdr/type_support_factory.hpp"
#include "msg/descriptors/std_msgs.hpp"

// Expands the type-support definition macro for ten std_msgs messages, from Header and the empty
// message to the scalar and string wrappers, one per line, after the descriptors header that
// declares their field lists.
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Header)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Bool)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Empty)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Float32)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Float64)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Int32)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::Int64)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::String)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::UInt8)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(std_msgs::msg::UInt32)
