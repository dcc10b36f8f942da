// A plain DDS participant beside our node, for the graph tests: what it
// discovers of our participant and endpoints, and the ros_discovery_info
// announcements it receives. One implementation is a Fast DDS participant,
// as a ROS 2 node on rmw_fastrtps would be; the other a Cyclone DDS
// participant without our layer, for the ThreadSanitizer runs, which cannot
// load Fast DDS. Each test program links one of them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "rmw_dds_common/msg/participant_entities_info.hpp"

namespace qz_test
{

using Gid = std::array<std::uint8_t, 16>;

struct SeenEndpoint
{
  std::string topic;
  std::string type;
  std::string user_data;
};

struct SeenParticipant
{
  std::string name;
  std::string user_data;
};

class GraphObserver
{
public:
  virtual ~GraphObserver() = default;

  // The latest announcement of the participant whose gid is `participant`.
  virtual std::optional<rmw_dds_common::msg::ParticipantEntitiesInfo> latest_from(
    const Gid & participant) = 0;
  virtual std::optional<SeenParticipant> participant(const Gid & participant) = 0;
  virtual std::optional<SeenEndpoint> endpoint(const Gid & endpoint) = 0;
};

// On domain 0. Made after the first node, so that the node's participant
// sets the domain up with our layer's configuration.
std::unique_ptr<GraphObserver> make_graph_observer();

}  // namespace qz_test
