// The graph tests' observer as a plain Fast DDS participant, as a ROS 2
// node's middleware would be.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>
#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/domain/DomainParticipantListener.hpp>
#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/SampleInfo.hpp>
#include <fastdds/dds/subscriber/Subscriber.hpp>

#include "fastdds_ros_type.hpp"
#include "graph_observer.hpp"

namespace qz_test
{

namespace
{

namespace dds = eprosima::fastdds::dds;
namespace rtps = eprosima::fastrtps::rtps;
using rmw_dds_common::msg::ParticipantEntitiesInfo;

// Lays out a 16-byte gid as the 12-byte GUID prefix followed by the 4-byte entity id. latest_from
// compares only those first 12 bytes.
Gid gid_of(const rtps::GUID_t & guid)
{
  Gid gid{};
  std::memcpy(gid.data(), guid.guidPrefix.value, 12);
  std::memcpy(gid.data() + 12, guid.entityId.value, 4);
  return gid;
}

// Keeps only the first 12 bytes, so any gid from one participant finds that participant's entry.
rtps::GuidPrefix_t prefix_of(const Gid & participant)
{
  rtps::GuidPrefix_t prefix;
  std::memcpy(prefix.value, participant.data(), 12);
  return prefix;
}

// Copies the user data bytes unchanged, including any zero bytes.
std::string text_of(const std::vector<rtps::octet> & bytes)
{
  return std::string(bytes.begin(), bytes.end());
}

class FastDdsObserver final : public GraphObserver, public dds::DomainParticipantListener
{
public:
  FastDdsObserver()
  {
    dds::DomainParticipantQos qos;
    // With the built-in transports off, only the UDPv4 transport added here is used.
    qos.transport().use_builtin_transports = false;
    qos.transport().user_transports.push_back(
      std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>());
    // Passing this object as listener routes the discovery callbacks below here. They arrive on
    // Fast DDS threads, hence mutex_.
    participant_ = dds::DomainParticipantFactory::get_instance()->create_participant(0, qos, this);
    dds::TypeSupport type(
      new qz_test::FastDdsRosType(rclcpp::detail::type_ops<ParticipantEntitiesInfo>()));
    type.register_type(participant_);
    auto * topic = participant_->create_topic(
      "ros_discovery_info", type.get_type_name(), dds::TOPIC_QOS_DEFAULT);
    // Reliable, transient-local and keep-all, so announcements sent before this reader existed
    // still arrive, and none are replaced before latest_from takes them.
    dds::DataReaderQos reader_qos;
    reader_qos.reliability().kind = dds::RELIABLE_RELIABILITY_QOS;
    reader_qos.durability().kind = dds::TRANSIENT_LOCAL_DURABILITY_QOS;
    reader_qos.history().kind = dds::KEEP_ALL_HISTORY_QOS;
    subscriber_ = participant_->create_subscriber(dds::SUBSCRIBER_QOS_DEFAULT);
    reader_ = subscriber_->create_datareader(topic, reader_qos);
  }

  ~FastDdsObserver() override
  {
    // The listener is cleared first, so no discovery callback can reach this object while its
    // entities are deleted.
    participant_->set_listener(nullptr);
    participant_->delete_contained_entities();
    dds::DomainParticipantFactory::get_instance()->delete_participant(participant_);
  }

  // Drains every pending sample on each call and keeps the last valid one from the given
  // participant. Samples from other participants are taken and dropped. When nothing new matches,
  // the value from an earlier call is returned.
  std::optional<ParticipantEntitiesInfo> latest_from(const Gid & participant) override
  {
    ParticipantEntitiesInfo info;
    dds::SampleInfo sample;
    while (reader_->take_next_sample(&info, &sample) == ReturnCode_t::RETCODE_OK) {
      if (sample.valid_data && std::memcmp(info.gid.data.data(), participant.data(), 12) == 0) {
        latest_ = info;
      }
    }
    return latest_;
  }

  std::optional<SeenParticipant> participant(const Gid & participant) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = participants_.find(prefix_of(participant));
    return found == participants_.end() ? std::nullopt : std::optional(found->second);
  }

  std::optional<SeenEndpoint> endpoint(const Gid & gid) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = endpoints_.find(gid);
    return found == endpoints_.end() ? std::nullopt : std::optional(found->second);
  }

  void on_participant_discovery(
    dds::DomainParticipant *, rtps::ParticipantDiscoveryInfo && info) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each callback, whatever its status, overwrites the entry under the participant's GUID
    // prefix.
    participants_[info.info.m_guid.guidPrefix] = SeenParticipant{
      info.info.m_participantName.to_string(), text_of(info.info.m_userData.data_vec())};
  }

  void on_publisher_discovery(dds::DomainParticipant *, rtps::WriterDiscoveryInfo && info) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Writers and readers share one map, keyed by their full gid.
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

}  // namespace

// The Fast DDS implementation of the factory that graph_observer.hpp declares.
std::unique_ptr<GraphObserver> make_graph_observer()
{
  return std::make_unique<FastDdsObserver>();
}

}  // namespace qz_test
