// Spinning a node on the calling thread.
#pragma once

#include <chrono>
#include <memory>

#include "rclcpp/executor.hpp"
#include "rclcpp/executors/single_threaded_executor.hpp"
#include "rclcpp/node.hpp"

namespace rclcpp
{

// Runs the node's callbacks until its context shuts down. Throws RCLError
// when the context is already shut down.
void spin(node_interfaces::NodeBaseInterface::SharedPtr node);
void spin(const Node::SharedPtr & node);

// Runs what is ready now and returns.
void spin_some(node_interfaces::NodeBaseInterface::SharedPtr node);
void spin_some(const Node::SharedPtr & node);

namespace executors
{
using rclcpp::spin;
using rclcpp::spin_some;
}  // namespace executors

}  // namespace rclcpp
