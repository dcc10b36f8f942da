// The untyped subscription: one DataReader on one topic, listed in the graph.
// Its listener only wakes executors; they take the samples themselves, so the
// reader's history (and its depth) is the only queue.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <dds/dds.h>

#include "qz_bounded_log/bounded_log.hpp"
#include "rclcpp/detail/node_core.hpp"
#include "rclcpp/detail/type_ops.hpp"
#include "rclcpp/qos.hpp"

namespace rclcpp::detail
{

class SubscriptionCore
{
public:
  // Throws InvalidTopicNameError for the name, RCLError when DDS refuses.
  SubscriptionCore(
    std::shared_ptr<NodeCore> node, const std::string & topic_name, const QoS & qos,
    const TypeOps & type, bool ignore_local_publications);
  ~SubscriptionCore();
  SubscriptionCore(const SubscriptionCore &) = delete;
  SubscriptionCore & operator=(const SubscriptionCore &) = delete;

  // The oldest valid sample into `message`; false when none is left.
  bool take(void * message);

  const std::string & topic_name() const
  {
    return topic_name_;
  }
  const QoS & qos() const
  {
    return qos_;
  }
  std::size_t publisher_count() const;
  const std::shared_ptr<NodeCore> & node() const
  {
    return node_;
  }

private:
  static void on_data_available(dds_entity_t reader, void * arg);
  static void on_requested_incompatible_qos(
    dds_entity_t reader, const dds_requested_incompatible_qos_status_t status, void * arg);

  std::shared_ptr<NodeCore> node_;
  std::string topic_name_;
  QoS qos_;
  const TypeOps & type_;
  // Remote publishers decide what arrives and how often they match: each
  // kind of line about them is bounded, per subscription.
  qz_bounded_log::BoundedLog malformed_messages_;
  qz_bounded_log::BoundedLog incompatible_publishers_;
  dds_entity_t topic_ = 0;
  dds_entity_t reader_ = 0;
  qz_dds::Gid gid_{};
};

}  // namespace rclcpp::detail
