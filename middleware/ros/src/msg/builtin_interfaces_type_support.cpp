// Type support of the builtin_interfaces messages.
#include "cdr/type_support_factory.hpp"
#include "msg/descriptors/builtin_interfaces.hpp"

QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(builtin_interfaces::msg::Time)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(builtin_interfaces::msg::Duration)
