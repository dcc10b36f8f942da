// How far the participant looks for peers: ROS_AUTOMATIC_DISCOVERY_RANGE and
// ROS_STATIC_PEERS (parsed at init) applied to the participant QoS the way
// rmw_fastrtps does, on UDPv4 only.
#pragma once

#include <string>
#include <vector>

#include <fastdds/dds/domain/qos/DomainParticipantQos.hpp>

#include "rcl/rcl_context.hpp"

namespace qz_dds
{

// Throws std::invalid_argument for a static peer that is not an IPv4 address
// or a name that resolves to one.
void apply_discovery_range(
  eprosima::fastdds::dds::DomainParticipantQos & qos, qz_rcl::DiscoveryRange range,
  const std::vector<std::string> & static_peers);

}  // namespace qz_dds
