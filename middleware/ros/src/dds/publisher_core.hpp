// The untyped publisher: one DataWriter on one topic, listed in the graph.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include <fastdds/dds/publisher/DataWriter.hpp>
#include <fastdds/dds/publisher/DataWriterListener.hpp>

#include "dds/node_core.hpp"
#include "rclcpp/detail/type_ops.hpp"
#include "rclcpp/qos.hpp"

namespace rclcpp::detail
{

class PublisherCore
{
public:
  // Throws InvalidTopicNameError for the name, RCLError when DDS refuses.
  PublisherCore(std::shared_ptr<NodeCore> node, const std::string & topic_name, const QoS & qos,
                const TypeOps & type);
  ~PublisherCore();
  PublisherCore(const PublisherCore &) = delete;
  PublisherCore & operator=(const PublisherCore &) = delete;

  // Synchronous write. Silent after shutdown; RCLError when DDS fails.
  void publish(const void * message);

  const std::string & topic_name() const { return topic_name_; }
  const QoS & qos() const { return qos_; }
  std::size_t subscription_count() const;
  bool wait_for_all_acked(std::chrono::nanoseconds timeout) const;

private:
  class Listener : public eprosima::fastdds::dds::DataWriterListener
  {
  public:
    explicit Listener(PublisherCore & owner) : owner_(owner) {}
    void on_offered_incompatible_qos(
      eprosima::fastdds::dds::DataWriter * writer,
      const eprosima::fastdds::dds::OfferedIncompatibleQosStatus & status) override;

  private:
    PublisherCore & owner_;
  };

  std::shared_ptr<NodeCore> node_;
  std::string topic_name_;
  QoS qos_;
  Listener listener_;
  eprosima::fastdds::dds::Topic * topic_ = nullptr;
  eprosima::fastdds::dds::DataWriter * writer_ = nullptr;
  qz_dds::Gid gid_{};
};

}  // namespace rclcpp::detail
