// CDR field lists of the rmw_dds_common messages, in wire order.
#pragma once

#include "cdr/message_descriptor.hpp"
#include "rmw_dds_common/msg/gid.hpp"
#include "rmw_dds_common/msg/node_entities_info.hpp"
#include "rmw_dds_common/msg/participant_entities_info.hpp"

namespace rosidl_typesupport_qz::cdr
{

// Only node_namespace and node_name are bounded strings, at most 256 characters as in the ROS
// definition. The gid lists are plain sequences of Gid, and ParticipantEntitiesInfo nests both,
// matching what GraphPublisher::build_locked fills in.
QZ_ROS_MESSAGE_DESCRIPTOR(
  rmw_dds_common, Gid, "RIHS01_ab6f21cfbb0a6dbb837161e1110c2051a2850ed9f9c53944d7115d9bcebedf71",
  field("data", &M::data))

QZ_ROS_MESSAGE_DESCRIPTOR(
  rmw_dds_common, NodeEntitiesInfo,
  "RIHS01_8ffef65ee2d088c63b1e8fcd31e800ba9fc8dbe0ee15ca60d1676de5218087a7",
  bounded_string<256>("node_namespace", &M::node_namespace),
  bounded_string<256>("node_name", &M::node_name), field("reader_gid_seq", &M::reader_gid_seq),
  field("writer_gid_seq", &M::writer_gid_seq))

QZ_ROS_MESSAGE_DESCRIPTOR(
  rmw_dds_common, ParticipantEntitiesInfo,
  "RIHS01_91a0593bacdcc50ea9bdcf849a938b128412cc1ea821245c663bcd26f83c295e", field("gid", &M::gid),
  field("node_entities_info_seq", &M::node_entities_info_seq))

}  // namespace rosidl_typesupport_qz::cdr
