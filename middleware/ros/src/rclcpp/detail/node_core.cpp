/*
 * Builds the untyped node. The constructor checks the context, parses the node's own arguments,
 * and resolves its names against those and the context's global arguments. It then registers the
 * node with the participant graph shared through ParticipantGraph::acquire, and the destructor
 * removes that entry. Topic names are resolved with the same two argument sets. Subscriptions are
 * held weakly and handed to executors as strong references, so the node never keeps one alive.
 */
#include "rclcpp/detail/node_core.hpp"

#include <algorithm>

#include "executor/wake_signal.hpp"

namespace rclcpp::detail
{

NodeCore::NodeCore(
  std::shared_ptr<rclcpp::Context> context, const std::string & node_name,
  const std::string & namespace_, const std::vector<std::string> & arguments,
  bool use_global_arguments)
: context_(std::move(context)), use_global_arguments_(use_global_arguments)
{
  // rclcpp checks the context first (it makes a guard condition), then names.
  qz_rcl::check_context_for_guard_condition(context_.get(), "failed to create guard condition");
  rcl_context_ = std::const_pointer_cast<const rclcpp::Context>(context_)->get_rcl_context();
  // With no arguments, local_arguments_ stays empty and a null pointer is passed on, so only the
  // global arguments apply.
  if (!arguments.empty()) {
    local_arguments_ = qz_rcl::parse_node_arguments(arguments);
  }
  names_ = qz_rcl::resolve_node_names(
    node_name, namespace_, local_arguments_ ? &*local_arguments_ : nullptr, global_arguments());
  participant_ = qz_graph::ParticipantGraph::acquire(*rcl_context_);
  graph_key_ = participant_->graph().add_node(names_.namespace_, names_.name);
}

NodeCore::~NodeCore()
{
  participant_->graph().remove_node(graph_key_);
}

const qz_rcl::ParsedArguments * NodeCore::global_arguments() const
{
  // Null when the node opted out of global arguments or has no rcl context.
  return use_global_arguments_ && rcl_context_ ? &rcl_context_->global_arguments : nullptr;
}

std::string NodeCore::resolve_topic_name(const std::string & topic_name) const
{
  return qz_rcl::resolve_topic_name(
    topic_name, names_, local_arguments_ ? &*local_arguments_ : nullptr, global_arguments());
}

void NodeCore::attach_subscription(const std::shared_ptr<SubscriptionBase> & subscription)
{
  {
    std::lock_guard<std::mutex> lock(subscriptions_mutex_);
    subscriptions_.push_back(subscription);
  }
  // Samples may have arrived before the executor could see the subscription.
  qz_executor::WakeSignal::instance().notify();
}

std::vector<std::shared_ptr<SubscriptionBase>> NodeCore::subscriptions()
{
  std::vector<std::shared_ptr<SubscriptionBase>> live;
  std::lock_guard<std::mutex> lock(subscriptions_mutex_);
  live.reserve(subscriptions_.size());
  auto kept = subscriptions_.begin();
  // Compacts the list in place: each live entry moves down to `kept`, keeping creation order, and
  // expired entries are erased after the loop. For [A, expired, B] the list becomes [A, B] and
  // both are returned.
  for (auto & weak : subscriptions_) {
    if (auto subscription = weak.lock()) {
      live.push_back(std::move(subscription));
      if (&*kept != &weak) {
        *kept = std::move(weak);
      }
      ++kept;
    }
  }
  subscriptions_.erase(kept, subscriptions_.end());
  return live;
}

qz_bounded_log::Sink NodeCore::warning_sink() const
{
  return [logger_name = names_.logger_name](std::string_view message) {
    qz_rcl::log_message(nullptr, qz_rcl::LogSeverity::Warn, logger_name, message);
  };
}

}  // namespace rclcpp::detail
