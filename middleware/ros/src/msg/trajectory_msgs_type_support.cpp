// Type support of the trajectory_msgs messages.
#include "cdr/type_support_factory.hpp"
#include "msg/descriptors/trajectory_msgs.hpp"

QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(trajectory_msgs::msg::JointTrajectoryPoint)
