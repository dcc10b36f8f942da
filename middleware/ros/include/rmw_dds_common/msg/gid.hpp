// The ROS message rmw_dds_common/msg/Gid.
#pragma once

#include <array>
#include <cstdint>

#include "rosidl_typesupport_qz/message_traits.hpp"

namespace rmw_dds_common::msg
{

// A 16-byte identifier, zero-initialised; equality compares all 16 bytes in order.
struct Gid
{
  std::array<std::uint8_t, 16> data{};

  QZ_ROS_MESSAGE_MEMBERS(Gid)
};

}  // namespace rmw_dds_common::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(rmw_dds_common::msg::Gid)
