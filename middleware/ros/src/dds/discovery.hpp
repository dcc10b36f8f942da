// How far the participant looks for peers: ROS_AUTOMATIC_DISCOVERY_RANGE and
// ROS_STATIC_PEERS (parsed at init) as Cyclone DDS configuration, the way the
// Cyclone-based ROS middleware applies them, on UDP only. CYCLONEDDS_URI
// (a file or inline XML) comes after it, so the user's settings win.
#pragma once

#include <string>
#include <vector>

#include "rcl/rcl_context.hpp"

namespace qz_dds
{

// The configuration for dds_create_domain: our settings, then `user_uri`
// (CYCLONEDDS_URI) when not empty. Throws std::invalid_argument for a static
// peer that is not an IPv4 address or a name that resolves to one.
std::string domain_config(
  qz_rcl::DiscoveryRange range, const std::vector<std::string> & static_peers,
  const std::string & user_uri);

}  // namespace qz_dds
