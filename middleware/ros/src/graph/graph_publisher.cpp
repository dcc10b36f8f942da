/*
 * Holds this participant's nodes, each with its reader and writer gids, and rewrites the full
 * ParticipantEntitiesInfo on the ros_discovery_info writer after each change. Every mutator takes
 * the mutex, edits nodes_, and calls publish_locked, which rebuilds the message through
 * build_locked. find_locked looks nodes up by the key that add_node returned.
 */
#include "graph/graph_publisher.hpp"

#include <algorithm>
#include <stdexcept>

#include "dds/endpoint_qos.hpp"

namespace qz_graph
{

namespace
{

constexpr const char * kTopicName = "ros_discovery_info";

rmw_dds_common::msg::Gid to_message(const qz_dds::Gid & gid)
{
  rmw_dds_common::msg::Gid message;
  std::copy(gid.begin(), gid.end(), message.data.begin());
  return message;
}

// There is no duplicate check: adding a gid twice lists it twice, and remove_gid then erases both
// entries.
void add_gid(std::vector<rmw_dds_common::msg::Gid> & list, const qz_dds::Gid & gid)
{
  list.push_back(to_message(gid));
}

void remove_gid(std::vector<rmw_dds_common::msg::Gid> & list, const qz_dds::Gid & gid)
{
  const auto message = to_message(gid);
  list.erase(
    std::remove_if(
      list.begin(), list.end(),
      [&message](const auto & entry) { return entry.data == message.data; }),
    list.end());
}

}  // namespace

GraphPublisher::GraphPublisher(qz_dds::Participant & participant) : participant_(participant)
{
  participant_gid_ = to_message(participant.gid());
  const auto & type = rclcpp::detail::type_ops<rmw_dds_common::msg::ParticipantEntitiesInfo>();
  topic_ = participant.acquire_topic(kTopicName, type);
  // Depth 1, reliable and transient-local: the writer keeps only the latest announcement and hands
  // it to readers that join later.
  const auto qos =
    qz_dds::writer_qos(rclcpp::QoS(1).reliable().transient_local(), type.support->type_hash);
  writer_ = dds_create_writer(participant.publisher(), topic_, qos.get(), nullptr);
  if (writer_ < 0) {
    participant.release_topic(topic_);
    throw std::runtime_error("could not create the ros_discovery_info writer");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Announces the participant with an empty node list before any node exists.
  publish_locked();
}

GraphPublisher::~GraphPublisher()
{
  dds_delete(writer_);
  participant_.release_topic(topic_);
}

NodeKey GraphPublisher::add_node(const std::string & namespace_, const std::string & name)
{
  std::lock_guard<std::mutex> lock(mutex_);
  NodeEntry entry;
  // Keys start at 1 and are never reused. For example, the first two nodes get 1 and 2; after
  // removing 1, the next node still gets 3.
  entry.key = next_key_++;
  entry.info.node_namespace = namespace_;
  entry.info.node_name = name;
  nodes_.push_back(std::move(entry));
  publish_locked();
  return nodes_.back().key;
}

void GraphPublisher::remove_node(NodeKey node)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // An unknown key erases nothing but still republishes.
  nodes_.erase(
    std::remove_if(
      nodes_.begin(), nodes_.end(), [node](const NodeEntry & entry) { return entry.key == node; }),
    nodes_.end());
  publish_locked();
}

void GraphPublisher::add_writer(NodeKey node, const qz_dds::Gid & gid)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // A key that is not in nodes_ makes this a no-op with no publish.
  if (auto * entry = find_locked(node)) {
    add_gid(entry->info.writer_gid_seq, gid);
    publish_locked();
  }
}

void GraphPublisher::remove_writer(NodeKey node, const qz_dds::Gid & gid)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto * entry = find_locked(node)) {
    remove_gid(entry->info.writer_gid_seq, gid);
    publish_locked();
  }
}

void GraphPublisher::add_reader(NodeKey node, const qz_dds::Gid & gid)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto * entry = find_locked(node)) {
    add_gid(entry->info.reader_gid_seq, gid);
    publish_locked();
  }
}

void GraphPublisher::remove_reader(NodeKey node, const qz_dds::Gid & gid)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto * entry = find_locked(node)) {
    remove_gid(entry->info.reader_gid_seq, gid);
    publish_locked();
  }
}

rmw_dds_common::msg::ParticipantEntitiesInfo GraphPublisher::snapshot() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return build_locked();
}

rmw_dds_common::msg::ParticipantEntitiesInfo GraphPublisher::build_locked() const
{
  rmw_dds_common::msg::ParticipantEntitiesInfo info;
  info.gid = participant_gid_;
  // Nodes appear in the order they were added.
  info.node_entities_info_seq.reserve(nodes_.size());
  for (const auto & entry : nodes_) {
    info.node_entities_info_seq.push_back(entry.info);
  }
  return info;
}

GraphPublisher::NodeEntry * GraphPublisher::find_locked(NodeKey node)
{
  auto found = std::find_if(
    nodes_.begin(), nodes_.end(), [node](const NodeEntry & entry) { return entry.key == node; });
  // The pointer points into nodes_ and stays valid only while the mutex is held and no node is
  // added or removed.
  return found == nodes_.end() ? nullptr : &*found;
}

void GraphPublisher::publish_locked()
{
  auto info = build_locked();
  // A failed write leaves the previous announcement; the next change retries.
  dds_write(writer_, &info);
}

}  // namespace qz_graph
