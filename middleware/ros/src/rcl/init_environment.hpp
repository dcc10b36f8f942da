// What init reads besides the arguments: domain id, discovery range and
// static peers, the enclave. Failures throw the rclcpp exception with prefix
// "failed to initialize rcl".
#pragma once

#include "rcl_context.hpp"
#include "rclcpp/init_options.hpp"

namespace qz_rcl
{

void read_init_environment(const rclcpp::InitOptions & options, RclContext & context);

}  // namespace qz_rcl
