// The live (initialised, not yet shut down) contexts of the process; the
// signal handler shuts them down.
#pragma once

#include <memory>
#include <vector>

#include "rclcpp/context.hpp"

namespace qz_rcl
{

void register_context(const std::shared_ptr<rclcpp::Context> & context);
void unregister_context(const rclcpp::Context * context);
std::vector<std::shared_ptr<rclcpp::Context>> live_contexts();

}  // namespace qz_rcl
