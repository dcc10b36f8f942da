// Type support of the nav_msgs messages.
#include "cdr/type_support_factory.hpp"
#include "msg/descriptors/nav_msgs.hpp"

QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(nav_msgs::msg::Odometry)
