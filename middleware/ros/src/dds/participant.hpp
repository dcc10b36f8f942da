// The one DDS participant of a context: created with the first node, shared
// by all nodes, publishers and subscriptions, deleted with the last of them.
// Also keeps the topics, which it makes once per name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <dds/dds.h>

#include "dds/gid.hpp"
#include "rcl/rcl_context.hpp"
#include "rclcpp/detail/type_ops.hpp"

#include "graph/endpoint_census.hpp"

namespace qz_graph
{
class GraphPublisher;
}

namespace qz_dds
{

class Participant
{
public:
  // The participant of the context these settings belong to; made on first
  // use. Throws rclcpp::exceptions::RCLError when DDS refuses it.
  static std::shared_ptr<Participant> acquire(const qz_rcl::RclContext & settings);

  ~Participant();
  Participant(const Participant &) = delete;
  Participant & operator=(const Participant &) = delete;

  dds_entity_t participant() const
  {
    return participant_;
  }
  dds_entity_t publisher() const
  {
    return publisher_;
  }
  dds_entity_t subscriber() const
  {
    return subscriber_;
  }
  qz_graph::GraphPublisher & graph() const { return *graph_; }
  qz_graph::EndpointCensus & census()
  {
    return *census_;
  }
  Gid gid() const;

  // The topic `name` of `type`, created on first use and counted. Throws
  // std::runtime_error when the name is taken by another type.
  dds_entity_t acquire_topic(const std::string & name, const rclcpp::detail::TypeOps & type);
  void release_topic(dds_entity_t topic);

private:
  explicit Participant(const qz_rcl::RclContext & settings);

  struct TopicEntry
  {
    dds_entity_t topic;
    std::string type_name;
    std::size_t users;
  };

  std::shared_ptr<void> domain_;
  dds_entity_t participant_ = 0;
  dds_entity_t publisher_ = 0;
  dds_entity_t subscriber_ = 0;
  std::unique_ptr<qz_graph::EndpointCensus> census_;
  std::unique_ptr<qz_graph::GraphPublisher> graph_;

  std::mutex topics_mutex_;
  std::map<std::string, TopicEntry> topics_;
};

// Gid of a DDS entity: its 12-byte GUID prefix and 4-byte entity id, as on
// the wire.
Gid gid_of(dds_entity_t entity);

}  // namespace qz_dds
