/*
 * Holds the shared NodeCore that a Node creates, and answers name, namespace, fully qualified name
 * and context queries by reading them from that core.
 */
#include "rclcpp/node_interfaces/node_base_interface.hpp"

#include "rclcpp/detail/node_core.hpp"

namespace rclcpp::node_interfaces
{

NodeBaseInterface::NodeBaseInterface(std::shared_ptr<detail::NodeCore> core)
: core_(std::move(core))
{
}

NodeBaseInterface::~NodeBaseInterface() = default;

const char * NodeBaseInterface::get_name() const
{
  return core_->names().name.c_str();
}

const char * NodeBaseInterface::get_namespace() const
{
  return core_->names().namespace_.c_str();
}

const char * NodeBaseInterface::get_fully_qualified_name() const
{
  return core_->names().fully_qualified_name.c_str();
}

std::shared_ptr<Context> NodeBaseInterface::get_context()
{
  return core_->context();
}

}  // namespace rclcpp::node_interfaces
