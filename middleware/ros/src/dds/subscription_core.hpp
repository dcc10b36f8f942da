// The untyped subscription: one DataReader on one topic, listed in the graph.
// Its listener only wakes executors; they take the samples themselves, so the
// reader's history (and its depth) is the only queue.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/DataReaderListener.hpp>

#include "dds/node_core.hpp"
#include "rclcpp/detail/type_ops.hpp"
#include "rclcpp/qos.hpp"

namespace rclcpp::detail
{

class SubscriptionCore
{
public:
  // Throws InvalidTopicNameError for the name, RCLError when DDS refuses.
  SubscriptionCore(std::shared_ptr<NodeCore> node, const std::string & topic_name, const QoS & qos,
                   const TypeOps & type, bool ignore_local_publications);
  ~SubscriptionCore();
  SubscriptionCore(const SubscriptionCore &) = delete;
  SubscriptionCore & operator=(const SubscriptionCore &) = delete;

  // The oldest valid sample into `message`; false when none is left.
  bool take(void * message);

  const std::string & topic_name() const { return topic_name_; }
  const QoS & qos() const { return qos_; }
  std::size_t publisher_count() const;
  const std::shared_ptr<NodeCore> & node() const { return node_; }

private:
  class Listener : public eprosima::fastdds::dds::DataReaderListener
  {
  public:
    explicit Listener(SubscriptionCore & owner) : owner_(owner) {}
    void on_data_available(eprosima::fastdds::dds::DataReader * reader) override;
    void on_requested_incompatible_qos(
      eprosima::fastdds::dds::DataReader * reader,
      const eprosima::fastdds::dds::RequestedIncompatibleQosStatus & status) override;

  private:
    SubscriptionCore & owner_;
  };

  std::shared_ptr<NodeCore> node_;
  std::string topic_name_;
  QoS qos_;
  bool ignore_local_publications_;
  Listener listener_;
  eprosima::fastdds::dds::Topic * topic_ = nullptr;
  eprosima::fastdds::dds::DataReader * reader_ = nullptr;
  qz_dds::Gid gid_{};
};

}  // namespace rclcpp::detail
