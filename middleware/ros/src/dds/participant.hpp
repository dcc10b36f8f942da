// The one DDS participant of a context: created with the first node, shared
// by all nodes, publishers and subscriptions, deleted with the last of them.
// Also keeps the topics and registered types, which DDS allows only once per
// participant.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/publisher/Publisher.hpp>
#include <fastdds/dds/subscriber/Subscriber.hpp>
#include <fastdds/dds/topic/Topic.hpp>

#include "rcl/rcl_context.hpp"
#include "rclcpp/detail/type_ops.hpp"

#include "graph/endpoint_census.hpp"

namespace qz_graph
{
class GraphPublisher;
}

namespace qz_dds
{

using Gid = std::array<std::uint8_t, 16>;

class Participant
{
public:
  // The participant of the context these settings belong to; made on first
  // use. Throws rclcpp::exceptions::RCLError when DDS refuses it.
  static std::shared_ptr<Participant> acquire(const qz_rcl::RclContext & settings);

  ~Participant();
  Participant(const Participant &) = delete;
  Participant & operator=(const Participant &) = delete;

  eprosima::fastdds::dds::DomainParticipant * participant() const { return participant_; }
  eprosima::fastdds::dds::Publisher * publisher() const { return publisher_; }
  eprosima::fastdds::dds::Subscriber * subscriber() const { return subscriber_; }
  qz_graph::GraphPublisher & graph() const { return *graph_; }
  qz_graph::EndpointCensus & census() { return census_; }
  Gid gid() const;

  // Held while a DataWriter or DataReader is created or deleted: Fast DDS 2.9
  // can crash when local endpoints of one participant are created and
  // deleted from several threads at once (it pairs a new endpoint with a
  // local one being deleted).
  std::mutex & entities_mutex() { return entities_mutex_; }

  // The topic `name` of `type`, created on first use and counted. Throws
  // std::runtime_error when the name is taken by another type.
  eprosima::fastdds::dds::Topic * acquire_topic(const std::string & name, const rclcpp::detail::TypeOps & type);
  void release_topic(eprosima::fastdds::dds::Topic * topic);

private:
  explicit Participant(const qz_rcl::RclContext & settings);

  struct TopicEntry
  {
    eprosima::fastdds::dds::Topic * topic;
    std::size_t users;
  };

  // Outlives the participant that calls it.
  qz_graph::EndpointCensus census_;
  eprosima::fastdds::dds::DomainParticipant * participant_ = nullptr;
  eprosima::fastdds::dds::Publisher * publisher_ = nullptr;
  eprosima::fastdds::dds::Subscriber * subscriber_ = nullptr;
  std::unique_ptr<qz_graph::GraphPublisher> graph_;

  std::mutex entities_mutex_;
  std::mutex topics_mutex_;
  std::map<std::string, TopicEntry> topics_;
};

// Gid of a DDS entity: its 12-byte GUID prefix and 4-byte entity id.
Gid gid_of(const eprosima::fastrtps::rtps::GUID_t & guid);

}  // namespace qz_dds
