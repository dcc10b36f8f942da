// The process-wide context used by rclcpp::init, rclcpp::ok and by nodes
// created without an explicit context.
#pragma once

#include "rclcpp/context.hpp"

namespace rclcpp
{
namespace contexts
{

class DefaultContext : public rclcpp::Context
{
public:
  using SharedPtr = std::shared_ptr<DefaultContext>;
  DefaultContext() = default;
};

DefaultContext::SharedPtr get_global_default_context();

}  // namespace contexts
}  // namespace rclcpp
