// The ROS message geometry_msgs/msg/Quaternion.
#pragma once

#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"

namespace geometry_msgs::msg
{

struct Quaternion
{
  double x{0.0};
  double y{0.0};
  double z{0.0};
  // w defaults to 1, so a default Quaternion is (0, 0, 0, 1), the unit identity rotation, rather
  // than an all-zero quaternion.
  double w{1.0};

  QZ_ROS_MESSAGE_MEMBERS(Quaternion)
};

}  // namespace geometry_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(geometry_msgs::msg::Quaternion)
