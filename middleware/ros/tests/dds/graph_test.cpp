// What another DDS participant sees of our node: the participant's USER_DATA
// and name, the endpoints' topics, types and type hashes, and the
// ros_discovery_info announcement listing the node with their gids.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>
#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/domain/DomainParticipantListener.hpp>
#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/SampleInfo.hpp>
#include <fastdds/dds/subscriber/Subscriber.hpp>

#include "fastdds_ros_type.hpp"
#include "rclcpp/detail/node_core.hpp"
#include "rmw_dds_common/msg/participant_entities_info.hpp"
#include "ros_fixture.hpp"
#include "std_msgs/msg/int32.hpp"
#include "std_msgs/msg/string.hpp"

namespace
{

namespace dds = eprosima::fastdds::dds;
namespace rtps = eprosima::fastrtps::rtps;
using rmw_dds_common::msg::ParticipantEntitiesInfo;

using Gid = std::array<std::uint8_t, 16>;

Gid gid_of(const rtps::GUID_t & guid)
{
  Gid gid{};
  std::memcpy(gid.data(), guid.guidPrefix.value, 12);
  std::memcpy(gid.data() + 12, guid.entityId.value, 4);
  return gid;
}

std::string text_of(const std::vector<rtps::octet> & bytes)
{
  return std::string(bytes.begin(), bytes.end());
}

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

// A plain Fast DDS participant, as a ROS 2 node's middleware would be.
class Observer : public dds::DomainParticipantListener
{
public:
  Observer()
  {
    dds::DomainParticipantQos qos;
    qos.transport().use_builtin_transports = false;
    qos.transport().user_transports.push_back(
      std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>());
    participant_ = dds::DomainParticipantFactory::get_instance()->create_participant(0, qos, this);
    dds::TypeSupport type(
      new qz_test::FastDdsRosType(rclcpp::detail::type_ops<ParticipantEntitiesInfo>()));
    type.register_type(participant_);
    auto * topic = participant_->create_topic(
      "ros_discovery_info", type.get_type_name(), dds::TOPIC_QOS_DEFAULT);
    dds::DataReaderQos reader_qos;
    reader_qos.reliability().kind = dds::RELIABLE_RELIABILITY_QOS;
    reader_qos.durability().kind = dds::TRANSIENT_LOCAL_DURABILITY_QOS;
    reader_qos.history().kind = dds::KEEP_ALL_HISTORY_QOS;
    subscriber_ = participant_->create_subscriber(dds::SUBSCRIBER_QOS_DEFAULT);
    reader_ = subscriber_->create_datareader(topic, reader_qos);
  }

  ~Observer() override
  {
    participant_->set_listener(nullptr);
    participant_->delete_contained_entities();
    dds::DomainParticipantFactory::get_instance()->delete_participant(participant_);
  }

  // The latest announcement of the participant whose gid starts with `prefix`.
  std::optional<ParticipantEntitiesInfo> latest_from(const rtps::GuidPrefix_t & prefix)
  {
    ParticipantEntitiesInfo info;
    dds::SampleInfo sample;
    while (reader_->take_next_sample(&info, &sample) == ReturnCode_t::RETCODE_OK) {
      if (sample.valid_data && std::memcmp(info.gid.data.data(), prefix.value, 12) == 0) {
        latest_ = info;
      }
    }
    return latest_;
  }

  std::optional<SeenParticipant> participant(const rtps::GuidPrefix_t & prefix)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = participants_.find(prefix);
    return found == participants_.end() ? std::nullopt : std::optional(found->second);
  }

  std::optional<SeenEndpoint> endpoint(const Gid & gid)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = endpoints_.find(gid);
    return found == endpoints_.end() ? std::nullopt : std::optional(found->second);
  }

  void on_participant_discovery(
    dds::DomainParticipant *, rtps::ParticipantDiscoveryInfo && info) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    participants_[info.info.m_guid.guidPrefix] = SeenParticipant{
      info.info.m_participantName.to_string(), text_of(info.info.m_userData.data_vec())};
  }

  void on_publisher_discovery(dds::DomainParticipant *, rtps::WriterDiscoveryInfo && info) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    endpoints_[gid_of(info.info.guid())] = SeenEndpoint{
      info.info.topicName().to_string(), info.info.typeName().to_string(),
      text_of(info.info.m_qos.m_userData.data_vec())};
  }

  void on_subscriber_discovery(dds::DomainParticipant *, rtps::ReaderDiscoveryInfo && info) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    endpoints_[gid_of(info.info.guid())] = SeenEndpoint{
      info.info.topicName().to_string(), info.info.typeName().to_string(),
      text_of(info.info.m_qos.m_userData.data_vec())};
  }

private:
  dds::DomainParticipant * participant_ = nullptr;
  dds::Subscriber * subscriber_ = nullptr;
  dds::DataReader * reader_ = nullptr;
  std::optional<ParticipantEntitiesInfo> latest_;
  std::mutex mutex_;
  std::map<rtps::GuidPrefix_t, SeenParticipant> participants_;
  std::map<Gid, SeenEndpoint> endpoints_;
};

using GraphTest = qz_test::RosTest;

constexpr const char * kStringHash =
  "RIHS01_df668c740482bbd48fb39d76a70dfd4bd59db1288021743503259e948f6b1a18";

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

rtps::GuidPrefix_t participant_prefix(const rclcpp::Node::SharedPtr & node)
{
  const auto gid = node->get_node_base_interface()->core()->participant().gid();
  rtps::GuidPrefix_t prefix;
  std::memcpy(prefix.value, gid.data(), 12);
  return prefix;
}

Gid to_gid(const rmw_dds_common::msg::Gid & gid)
{
  Gid out{};
  std::copy(gid.data.begin(), gid.data.end(), out.begin());
  return out;
}

TEST_F(GraphTest, PeersSeeTheNodeItsEndpointsAndTheirTypes)
{
  Observer observer;
  auto node = std::make_shared<rclcpp::Node>("talker", "/robot");
  auto publisher = node->create_publisher<std_msgs::msg::String>("chatter", 10);
  auto subscription = node->create_subscription<std_msgs::msg::Int32>(
    "/commands", 10, [](const std_msgs::msg::Int32 &) {});
  auto helper = std::make_shared<rclcpp::Node>("helper");
  const auto prefix = participant_prefix(node);

  // One participant for both nodes, announced with both and the talker's endpoints.
  std::optional<ParticipantEntitiesInfo> info;
  ASSERT_TRUE(qz_test::eventually([&] {
    info = observer.latest_from(prefix);
    if (!info || info->node_entities_info_seq.size() != 2) {
      return false;
    }
    const auto * talker = find_node(*info, "talker");
    return talker != nullptr && talker->writer_gid_seq.size() == 1 &&
           talker->reader_gid_seq.size() == 1;
  }));
  EXPECT_EQ(participant_prefix(helper), prefix);
  const Gid participant_gid = to_gid(info->gid);
  EXPECT_THAT(
    std::vector<std::uint8_t>(participant_gid.begin() + 12, participant_gid.end()),
    ::testing::ElementsAre(0x00, 0x00, 0x01, 0xc1));

  const auto * talker = find_node(*info, "talker");
  EXPECT_EQ(talker->node_namespace, "/robot");
  const auto * helper_entry = find_node(*info, "helper");
  ASSERT_NE(helper_entry, nullptr);
  EXPECT_EQ(helper_entry->node_namespace, "/");
  EXPECT_TRUE(helper_entry->writer_gid_seq.empty());

  // The listed gids are the endpoints peers discover, with ROS names and types.
  const Gid writer_gid = to_gid(talker->writer_gid_seq[0]);
  const Gid reader_gid = to_gid(talker->reader_gid_seq[0]);
  EXPECT_EQ(writer_gid[15], 0x03);  // user writer without key
  EXPECT_EQ(reader_gid[15], 0x04);  // user reader without key
  std::optional<SeenEndpoint> writer;
  std::optional<SeenEndpoint> reader;
  ASSERT_TRUE(qz_test::eventually([&] {
    writer = observer.endpoint(writer_gid);
    reader = observer.endpoint(reader_gid);
    return writer && reader;
  }));
  EXPECT_EQ(writer->topic, "rt/robot/chatter");
  EXPECT_EQ(writer->type, "std_msgs::msg::dds_::String_");
  EXPECT_EQ(writer->user_data, std::string("typehash=") + kStringHash + ";");
  EXPECT_EQ(reader->topic, "rt/commands");
  EXPECT_EQ(reader->type, "std_msgs::msg::dds_::Int32_");
  EXPECT_THAT(reader->user_data, ::testing::MatchesRegex("typehash=RIHS01_[0-9a-f]{64};"));

  std::optional<SeenParticipant> seen;
  ASSERT_TRUE(
    qz_test::eventually([&] { return (seen = observer.participant(prefix)).has_value(); }));
  EXPECT_EQ(seen->user_data, "enclave=/;");
  EXPECT_EQ(seen->name, "/");
}

TEST_F(GraphTest, AnnouncementFollowsEntitiesAndNodesGoingAway)
{
  Observer observer;
  auto node = std::make_shared<rclcpp::Node>("talker");
  auto other = std::make_shared<rclcpp::Node>("other");
  const auto prefix = participant_prefix(node);
  auto publisher = node->create_publisher<std_msgs::msg::String>("chatter", 10);
  const auto talker_writers = [&](std::size_t expected_writers, std::size_t expected_nodes) {
    return qz_test::eventually([&] {
      const auto info = observer.latest_from(prefix);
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
