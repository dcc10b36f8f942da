// The ROS message rmw_dds_common/msg/ParticipantEntitiesInfo.
#pragma once

#include <vector>

#include "rmw_dds_common/msg/gid.hpp"
#include "rmw_dds_common/msg/node_entities_info.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"

namespace rmw_dds_common::msg
{

struct ParticipantEntitiesInfo
{
  // Zero-filled until set, like every Gid.
  rmw_dds_common::msg::Gid gid{};
  // One entry per node; equality compares the sequences element by element, so order matters.
  std::vector<rmw_dds_common::msg::NodeEntitiesInfo> node_entities_info_seq{};

  QZ_ROS_MESSAGE_MEMBERS(ParticipantEntitiesInfo)
};

}  // namespace rmw_dds_common::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(rmw_dds_common::msg::ParticipantEntitiesInfo)
