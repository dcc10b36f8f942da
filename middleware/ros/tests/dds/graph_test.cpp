// What another DDS participant sees of our node: the participant's USER_DATA
// and name, the endpoints' topics, types and type hashes, and the
// ros_discovery_info announcement listing the node with their gids. The
// observer is a plain DDS participant of another stack (graph_observer.hpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "graph_observer.hpp"
#include "rclcpp/detail/node_core.hpp"
#include "rmw_dds_common/msg/participant_entities_info.hpp"
#include "ros_fixture.hpp"
#include "std_msgs/msg/int32.hpp"
#include "std_msgs/msg/string.hpp"

namespace
{

using qz_test::Gid;
using qz_test::SeenEndpoint;
using qz_test::SeenParticipant;
using rmw_dds_common::msg::ParticipantEntitiesInfo;

using GraphTest = qz_test::RosTest;

// Expected std_msgs/String type hash, compared verbatim against the writer's USER_DATA; the Int32
// reader's hash is only matched against a pattern.
constexpr const char * kStringHash =
  "RIHS01_df668c740482bbd48fb39d76a70dfd4bd59db1288021743503259e948f6b1a18";

// Linear search over the announced nodes by bare name only, so the namespace plays no part in the
// match; returns nullptr when no entry has that name.
const rmw_dds_common::msg::NodeEntitiesInfo * find_node(
  const ParticipantEntitiesInfo & info, const std::string & name)
{
  for (const auto & node : info.node_entities_info_seq) {
    if (node.node_name == name) {
      return &node;
    }
  }
  return nullptr;
}

// The participant gid as our own client layer reports it, used as the key when asking the observer
// what arrived from us.
Gid participant_gid(const rclcpp::Node::SharedPtr & node)
{
  return node->get_node_base_interface()->core()->participant().gid();
}

// The output is zero-initialised first, so a shorter message gid leaves the remaining bytes zero;
// std::copy requires the message to hold no more bytes than Gid does.
Gid to_gid(const rmw_dds_common::msg::Gid & gid)
{
  Gid out{};
  std::copy(gid.data.begin(), gid.data.end(), out.begin());
  return out;
}

// Both nodes live in one process and share one participant, so a single ParticipantEntitiesInfo
// from that participant has to list both nodes, together with the talker's writer and reader.
TEST_F(GraphTest, PeersSeeTheNodeItsEndpointsAndTheirTypes)
{
  auto node = std::make_shared<rclcpp::Node>("talker", "/robot");
  auto publisher = node->create_publisher<std_msgs::msg::String>("chatter", 10);
  auto subscription = node->create_subscription<std_msgs::msg::Int32>(
    "/commands", 10, [](const std_msgs::msg::Int32 &) {});
  auto helper = std::make_shared<rclcpp::Node>("helper");
  // The key for every lookup on the observer below; the helper's gid is compared against it once
  // the announcement has been seen.
  const Gid ours = participant_gid(node);
  auto observer = qz_test::make_graph_observer();

  // One participant for both nodes, announced with both and the talker's endpoints.
  std::optional<ParticipantEntitiesInfo> info;
  // An earlier announcement may list fewer nodes or endpoints, so the predicate keeps polling
  // until one lists exactly two nodes and the talker has one writer and one reader.
  ASSERT_TRUE(qz_test::eventually([&] {
    info = observer->latest_from(ours);
    if (!info || info->node_entities_info_seq.size() != 2) {
      return false;
    }
    const auto * talker = find_node(*info, "talker");
    return talker != nullptr && talker->writer_gid_seq.size() == 1 &&
           talker->reader_gid_seq.size() == 1;
  }));
  // Equal gids mean both nodes sit in the same participant, which is why one announcement covers
  // both.
  EXPECT_EQ(participant_gid(helper), ours);
  const Gid announced = to_gid(info->gid);
  // Only bytes 12 to 15 of the announced gid are checked, as a fixed suffix; the first twelve
  // bytes are left unchecked.
  EXPECT_THAT(
    std::vector<std::uint8_t>(announced.begin() + 12, announced.end()),
    ::testing::ElementsAre(0x00, 0x00, 0x01, 0xc1));

  // Not null-checked: the polling predicate above returned true only with a talker entry present.
  const auto * talker = find_node(*info, "talker");
  EXPECT_EQ(talker->node_namespace, "/robot");
  const auto * helper_entry = find_node(*info, "helper");
  ASSERT_NE(helper_entry, nullptr);
  // A node created without a namespace is announced under "/".
  EXPECT_EQ(helper_entry->node_namespace, "/");
  EXPECT_TRUE(helper_entry->writer_gid_seq.empty());

  // The listed gids are the endpoints peers discover, with ROS names and types.
  const Gid writer_gid = to_gid(talker->writer_gid_seq[0]);
  const Gid reader_gid = to_gid(talker->reader_gid_seq[0]);
  EXPECT_EQ(writer_gid[15], 0x03);  // user writer without key
  EXPECT_EQ(reader_gid[15], 0x04);  // user reader without key
  std::optional<SeenEndpoint> writer;
  std::optional<SeenEndpoint> reader;
  // Endpoint discovery can lag behind the announcement, so both gids are polled until the observer
  // has seen each of them.
  ASSERT_TRUE(qz_test::eventually([&] {
    writer = observer->endpoint(writer_gid);
    reader = observer->endpoint(reader_gid);
    return writer && reader;
  }));
  // The relative "chatter" resolves under the node's namespace to /robot/chatter, and the DDS
  // topic name prefixes it with "rt"; the absolute "/commands" below ignores the namespace.
  EXPECT_EQ(writer->topic, "rt/robot/chatter");
  EXPECT_EQ(writer->type, "std_msgs::msg::dds_::String_");
  // Endpoint USER_DATA has the form "typehash=<hash>;" with a trailing semicolon, so the whole
  // string is compared, not just the hash.
  EXPECT_EQ(writer->user_data, std::string("typehash=") + kStringHash + ";");
  EXPECT_EQ(reader->topic, "rt/commands");
  EXPECT_EQ(reader->type, "std_msgs::msg::dds_::Int32_");
  EXPECT_THAT(reader->user_data, ::testing::MatchesRegex("typehash=RIHS01_[0-9a-f]{64};"));

  std::optional<SeenParticipant> seen;
  ASSERT_TRUE(
    qz_test::eventually([&] { return (seen = observer->participant(ours)).has_value(); }));
  // The participant carries the enclave in USER_DATA and "/" as its name, not a node name, since
  // one participant hosts both nodes.
  EXPECT_EQ(seen->user_data, "enclave=/;");
  EXPECT_EQ(seen->name, "/");
}

// The announcement follows removals as well as creations: dropping the publisher empties the
// talker's writer list, and dropping the other node removes its entry.
TEST_F(GraphTest, AnnouncementFollowsEntitiesAndNodesGoingAway)
{
  auto node = std::make_shared<rclcpp::Node>("talker");
  auto other = std::make_shared<rclcpp::Node>("other");
  const Gid ours = participant_gid(node);
  auto observer = qz_test::make_graph_observer();
  auto publisher = node->create_publisher<std_msgs::msg::String>("chatter", 10);
  // Polls until the newest announcement lists exactly expected_nodes nodes and the talker has
  // exactly expected_writers writers; it returns the result rather than asserting, so each step
  // below reports its own failure.
  const auto talker_writers = [&](std::size_t expected_writers, std::size_t expected_nodes) {
    return qz_test::eventually([&] {
      const auto info = observer->latest_from(ours);
      if (!info || info->node_entities_info_seq.size() != expected_nodes) {
        return false;
      }
      const auto * talker = find_node(*info, "talker");
      return talker != nullptr && talker->writer_gid_seq.size() == expected_writers;
    });
  };
  EXPECT_TRUE(talker_writers(1, 2));
  publisher.reset();
  EXPECT_TRUE(talker_writers(0, 2));
  other.reset();
  EXPECT_TRUE(talker_writers(0, 1));
}

}  // namespace
