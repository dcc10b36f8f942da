// The untyped node: its resolved names, its context and participant, its
// entry in the graph and the subscriptions executors look at.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dds/participant.hpp"
#include "graph/participant_graph.hpp"
#include "qz_bounded_log/bounded_log.hpp"
#include "rcl/rcl.hpp"
#include "rclcpp/subscription_base.hpp"

namespace rclcpp::detail
{

class NodeCore
{
public:
  // Throws what name validation throws, RCLError when the context is invalid
  // or the participant cannot be made.
  NodeCore(
    std::shared_ptr<rclcpp::Context> context, const std::string & node_name,
    const std::string & namespace_, const std::vector<std::string> & arguments,
    bool use_global_arguments);
  ~NodeCore();
  NodeCore(const NodeCore &) = delete;
  NodeCore & operator=(const NodeCore &) = delete;

  const qz_rcl::NodeNames & names() const
  {
    return names_;
  }
  const std::shared_ptr<rclcpp::Context> & context() const
  {
    return context_;
  }
  qz_dds::Participant & participant() const
  {
    return participant_->participant();
  }
  qz_graph::EndpointCensus & census() const
  {
    return participant_->census();
  }
  qz_graph::GraphPublisher & graph() const
  {
    return participant_->graph();
  }
  qz_graph::NodeKey graph_key() const
  {
    return graph_key_;
  }

  // The absolute topic name after expansion and remapping; throws
  // InvalidTopicNameError.
  std::string resolve_topic_name(const std::string & topic_name) const;

  void attach_subscription(const std::shared_ptr<SubscriptionBase> & subscription);
  // The live subscriptions, in creation order.
  std::vector<std::shared_ptr<SubscriptionBase>> subscriptions();

  // Writes a warning through the node's logger; holds the logger's name, so
  // it outlives the node.
  qz_bounded_log::Sink warning_sink() const;

private:
  const qz_rcl::ParsedArguments * global_arguments() const;

  std::shared_ptr<rclcpp::Context> context_;
  std::shared_ptr<const qz_rcl::RclContext> rcl_context_;
  std::optional<qz_rcl::ParsedArguments> local_arguments_;
  bool use_global_arguments_;
  qz_rcl::NodeNames names_;
  std::shared_ptr<qz_graph::ParticipantGraph> participant_;
  qz_graph::NodeKey graph_key_ = 0;

  std::mutex subscriptions_mutex_;
  std::vector<std::weak_ptr<SubscriptionBase>> subscriptions_;
};

}  // namespace rclcpp::detail
