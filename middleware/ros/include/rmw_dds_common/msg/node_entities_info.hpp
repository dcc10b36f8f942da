// The ROS message rmw_dds_common/msg/NodeEntitiesInfo.
#pragma once

#include <string>
#include <vector>

#include "rmw_dds_common/msg/gid.hpp"
#include "rosidl_typesupport_qz/message_traits.hpp"

namespace rmw_dds_common::msg
{

struct NodeEntitiesInfo
{
  std::string node_namespace{};  // at most 256 characters
  std::string node_name{};       // at most 256 characters
  std::vector<rmw_dds_common::msg::Gid> reader_gid_seq{};
  std::vector<rmw_dds_common::msg::Gid> writer_gid_seq{};

  QZ_ROS_MESSAGE_MEMBERS(NodeEntitiesInfo)
};

}  // namespace rmw_dds_common::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(rmw_dds_common::msg::NodeEntitiesInfo)
