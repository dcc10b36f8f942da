/*
 * Builds a node by picking its context, wrapping a new NodeCore in a NodeBaseInterface, and giving
 * the node its own ROS-time clock. Name, logger and graph queries, and the creation of publisher
 * and subscription cores, all go through node_base_->core(), so every endpoint made here is handed
 * that one core. Publisher and subscriber counts take the resolved topic name, prefix it with
 * "rt", and look it up in the core's census.
 */
#include "rclcpp/node.hpp"

#include "rcl/rcl.hpp"
#include "rclcpp/detail/node_core.hpp"
#include "rclcpp/detail/publisher_core.hpp"
#include "rclcpp/detail/subscription_core.hpp"

namespace rclcpp
{

namespace
{

// A null context in the options means the process-wide default context is used instead.
std::shared_ptr<Context> context_of(const NodeOptions & options)
{
  auto context = options.context();
  return context ? context : contexts::get_global_default_context();
}

}  // namespace

Node::Node(const std::string & node_name, const NodeOptions & options)
: Node(node_name, "", options)
{
}

// The core is built from the options parameter, not from the copy in options_. The clock is
// created once per node, so get_clock returns the same shared instance on every call.
Node::Node(
  const std::string & node_name, const std::string & namespace_, const NodeOptions & options)
: options_(options),
  node_base_(
    std::make_shared<node_interfaces::NodeBaseInterface>(std::make_shared<detail::NodeCore>(
      context_of(options), node_name, namespace_, options.arguments(),
      options.use_global_arguments()))),
  clock_(std::make_shared<Clock>(RCL_ROS_TIME))
{
}

Node::~Node() = default;

const char * Node::get_name() const
{
  return node_base_->get_name();
}

const char * Node::get_namespace() const
{
  return node_base_->get_namespace();
}

const char * Node::get_fully_qualified_name() const
{
  return node_base_->get_fully_qualified_name();
}

rclcpp::Logger Node::get_logger() const
{
  // The logger is looked up by the core's logger_name on each call rather than stored on the node.
  return rclcpp::get_logger(node_base_->core()->names().logger_name);
}

Clock::SharedPtr Node::get_clock()
{
  return clock_;
}

Time Node::now() const
{
  return clock_->now();
}

std::size_t Node::count_publishers(const std::string & topic_name) const
{
  const auto & core = node_base_->core();
  return core->census().count(
    qz_graph::EndpointCensus::Kind::Writer, "rt" + core->resolve_topic_name(topic_name));
}

std::size_t Node::count_subscribers(const std::string & topic_name) const
{
  const auto & core = node_base_->core();
  return core->census().count(
    qz_graph::EndpointCensus::Kind::Reader, "rt" + core->resolve_topic_name(topic_name));
}

std::shared_ptr<detail::PublisherCore> Node::make_publisher_core(
  const std::string & topic_name, const QoS & qos, const detail::TypeOps & type)
{
  return std::make_shared<detail::PublisherCore>(node_base_->core(), topic_name, qos, type);
}

std::shared_ptr<detail::SubscriptionCore> Node::make_subscription_core(
  const std::string & topic_name, const QoS & qos, const detail::TypeOps & type,
  bool ignore_local_publications)
{
  return std::make_shared<detail::SubscriptionCore>(
    node_base_->core(), topic_name, qos, type, ignore_local_publications);
}

void Node::attach_subscription(const std::shared_ptr<SubscriptionBase> & subscription)
{
  node_base_->core()->attach_subscription(subscription);
}

}  // namespace rclcpp
