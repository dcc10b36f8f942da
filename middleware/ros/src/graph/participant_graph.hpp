// The one DDS participant of a context with what it tells and learns of the
// ROS graph: created with the first node, shared by all nodes, publishers and
// subscriptions, deleted with the last of them.
#pragma once

#include <memory>

#include "dds/participant.hpp"
#include "graph/endpoint_census.hpp"
#include "graph/graph_publisher.hpp"
#include "rcl/rcl_context.hpp"

namespace qz_graph
{

class ParticipantGraph
{
public:
  // The participant of the context these settings belong to; made on first
  // use. Throws rclcpp::exceptions::RCLError when DDS refuses it.
  static std::shared_ptr<ParticipantGraph> acquire(const qz_rcl::RclContext & settings);

  ParticipantGraph(const ParticipantGraph &) = delete;
  ParticipantGraph & operator=(const ParticipantGraph &) = delete;

  qz_dds::Participant & participant()
  {
    return participant_;
  }
  EndpointCensus & census()
  {
    return census_;
  }
  GraphPublisher & graph()
  {
    return graph_;
  }

private:
  explicit ParticipantGraph(const qz_rcl::RclContext & settings);

  // Declared first: outlives the endpoints below, which it contains.
  qz_dds::Participant participant_;
  EndpointCensus census_;
  GraphPublisher graph_;
};

}  // namespace qz_graph
