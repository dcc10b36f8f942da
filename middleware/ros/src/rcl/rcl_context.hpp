// What init stores in a context besides its state: the parsed global
// arguments and the settings read from the environment. Reach it through
// rclcpp::Context::get_rcl_context(); it does not change after init.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "arguments.hpp"

namespace qz_rcl
{

enum class DiscoveryRange
{
  SystemDefault,
  Off,
  Localhost,
  Subnet,
};

struct RclContext
{
  ParsedArguments global_arguments;
  std::size_t domain_id = 0;  // ROS_DOMAIN_ID or InitOptions
  DiscoveryRange discovery_range = DiscoveryRange::Subnet;
  std::vector<std::string> static_peers;
  std::string enclave = "/";
  std::uint64_t instance_id = 0;  // differs for every init of the process
};

}  // namespace qz_rcl
