// The participant's entry in the ROS graph: the ros_discovery_info writer
// and what it announces (our nodes with their readers and writers). Every
// change republishes the whole ParticipantEntitiesInfo, as ROS tools expect.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <dds/dds.h>

#include "dds/participant.hpp"
#include "rmw_dds_common/msg/participant_entities_info.hpp"

namespace qz_graph
{

using NodeKey = std::uint64_t;

class GraphPublisher
{
public:
  explicit GraphPublisher(qz_dds::Participant & participant);
  ~GraphPublisher();
  GraphPublisher(const GraphPublisher &) = delete;
  GraphPublisher & operator=(const GraphPublisher &) = delete;

  // `namespace_` absolute ("/" for the root), `name` without slashes.
  NodeKey add_node(const std::string & namespace_, const std::string & name);
  void remove_node(NodeKey node);
  void add_writer(NodeKey node, const qz_dds::Gid & gid);
  void remove_writer(NodeKey node, const qz_dds::Gid & gid);
  void add_reader(NodeKey node, const qz_dds::Gid & gid);
  void remove_reader(NodeKey node, const qz_dds::Gid & gid);

  // What was last published.
  rmw_dds_common::msg::ParticipantEntitiesInfo snapshot() const;

private:
  struct NodeEntry
  {
    NodeKey key;
    rmw_dds_common::msg::NodeEntitiesInfo info;
  };

  // With mutex_ held.
  rmw_dds_common::msg::ParticipantEntitiesInfo build_locked() const;
  void publish_locked();
  NodeEntry * find_locked(NodeKey node);

  qz_dds::Participant & participant_;
  dds_entity_t topic_ = 0;
  dds_entity_t writer_ = 0;

  mutable std::mutex mutex_;
  NodeKey next_key_ = 1;
  rmw_dds_common::msg::Gid participant_gid_;
  std::vector<NodeEntry> nodes_;
};

}  // namespace qz_graph
