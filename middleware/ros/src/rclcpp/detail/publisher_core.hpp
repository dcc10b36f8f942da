// The untyped publisher: one DataWriter on one topic, listed in the graph.
#pragma once

#include <chrono>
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

class PublisherCore
{
public:
  // Throws InvalidTopicNameError for the name, RCLError when DDS refuses.
  PublisherCore(
    std::shared_ptr<NodeCore> node, const std::string & topic_name, const QoS & qos,
    const TypeOps & type);
  ~PublisherCore();
  PublisherCore(const PublisherCore &) = delete;
  PublisherCore & operator=(const PublisherCore &) = delete;

  // Synchronous write. Silent after shutdown; RCLError when DDS fails.
  void publish(const void * message);

  const std::string & topic_name() const
  {
    return topic_name_;
  }
  const QoS & qos() const
  {
    return qos_;
  }
  std::size_t subscription_count() const;
  bool wait_for_all_acked(std::chrono::nanoseconds timeout) const;

private:
  static void on_offered_incompatible_qos(
    dds_entity_t writer, const dds_offered_incompatible_qos_status_t status, void * arg);

  std::shared_ptr<NodeCore> node_;
  std::string topic_name_;
  QoS qos_;
  // Remote subscriptions decide how often they match: bounded.
  qz_bounded_log::BoundedLog incompatible_subscriptions_;
  dds_entity_t topic_ = 0;
  dds_entity_t writer_ = 0;
  qz_dds::Gid gid_{};
};

}  // namespace rclcpp::detail
