// Type support of the rmw_dds_common messages.
#include "cdr/type_support_factory.hpp"
#include "msg/descriptors/rmw_dds_common.hpp"

// Expands the type-support definition macro for three rmw_dds_common messages, after including
// their descriptor declarations.
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(rmw_dds_common::msg::Gid)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(rmw_dds_common::msg::NodeEntitiesInfo)
QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(rmw_dds_common::msg::ParticipantEntitiesInfo)
