/*
 * Free spin functions that run a node on a temporary SingleThreadedExecutor built on the node's
 * own context, then remove the node once spinning returns.
 */
#include "rclcpp/executors.hpp"

#include <stdexcept>

namespace rclcpp
{

namespace
{

ExecutorOptions options_for(const node_interfaces::NodeBaseInterface::SharedPtr & node)
{
  // A null node throws here, before any executor is built; the Node overloads map a null Node to
  // this case.
  if (!node) {
    throw std::invalid_argument("node argument is null");
  }
  ExecutorOptions options;
  options.context = node->get_context();
  return options;
}

}  // namespace

void spin(node_interfaces::NodeBaseInterface::SharedPtr node)
{
  executors::SingleThreadedExecutor executor(options_for(node));
  executor.add_node(node);
  executor.spin();
  executor.remove_node(node);
}

void spin(const Node::SharedPtr & node)
{
  spin(node ? node->get_node_base_interface() : nullptr);
}

void spin_some(node_interfaces::NodeBaseInterface::SharedPtr node)
{
  executors::SingleThreadedExecutor executor(options_for(node));
  executor.add_node(node);
  executor.spin_some();
  executor.remove_node(node);
}

void spin_some(const Node::SharedPtr & node)
{
  spin_some(node ? node->get_node_base_interface() : nullptr);
}

}  // namespace rclcpp
