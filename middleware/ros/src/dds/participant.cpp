#include "dds/participant.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <fastdds/dds/domain/DomainParticipantFactory.hpp>

#include "dds/dds_error.hpp"
#include "dds/discovery.hpp"
#include "dds/generic_type.hpp"
#include "graph/graph_publisher.hpp"
#include "rclcpp/exceptions/exceptions.hpp"

namespace qz_dds
{

namespace
{

namespace dds = eprosima::fastdds::dds;

std::mutex & registry_mutex()
{
  static std::mutex mutex;
  return mutex;
}

// Live participants by context instance; weak so the last user deletes it.
std::map<std::uint64_t, std::weak_ptr<Participant>> & registry()
{
  static auto * participants = new std::map<std::uint64_t, std::weak_ptr<Participant>>();
  return *participants;
}

[[noreturn]] void fail(const std::string & message)
{
  QZ_DDS_FAIL(message, "failed to create participant");
}

dds::DomainParticipantQos participant_qos(const qz_rcl::RclContext & settings)
{
  dds::DomainParticipantQos qos = dds::PARTICIPANT_QOS_DEFAULT;
  apply_discovery_range(qos, settings.discovery_range, settings.static_peers);

  const std::string user_data = "enclave=" + settings.enclave + ";";
  qos.user_data().data_vec(std::vector<eprosima::fastrtps::rtps::octet>(user_data.begin(), user_data.end()));
  qos.name(settings.enclave);

  // Discovery data of many endpoints can exceed the preallocated size.
  qos.wire_protocol().builtin.readerHistoryMemoryPolicy =
    eprosima::fastrtps::rtps::PREALLOCATED_WITH_REALLOC_MEMORY_MODE;
  qos.wire_protocol().builtin.writerHistoryMemoryPolicy =
    eprosima::fastrtps::rtps::PREALLOCATED_WITH_REALLOC_MEMORY_MODE;
  return qos;
}

}  // namespace

std::shared_ptr<Participant> Participant::acquire(const qz_rcl::RclContext & settings)
{
  std::lock_guard<std::mutex> lock(registry_mutex());
  auto & entry = registry()[settings.instance_id];
  if (auto existing = entry.lock()) {
    return existing;
  }
  std::shared_ptr<Participant> created(new Participant(settings));
  entry = created;
  return created;
}

Participant::Participant(const qz_rcl::RclContext & settings)
{
  // Never pick up XML profiles from the working directory or the environment:
  // everything is set here.
  auto * factory = dds::DomainParticipantFactory::get_instance();
  dds::DomainParticipantQos qos;
  try {
    qos = participant_qos(settings);
  } catch (const std::invalid_argument & error) {
    fail(error.what());
  }
  if (settings.domain_id > 232) {
    fail("domain id " + std::to_string(settings.domain_id) + " is out of range (0-232)");
  }
  participant_ = factory->create_participant(
    static_cast<dds::DomainId_t>(settings.domain_id), qos, &census_, dds::StatusMask::none());
  if (participant_ == nullptr) {
    fail("DDS refused to create the participant");
  }
  publisher_ = participant_->create_publisher(dds::PUBLISHER_QOS_DEFAULT);
  subscriber_ = participant_->create_subscriber(dds::SUBSCRIBER_QOS_DEFAULT);
  if (publisher_ == nullptr || subscriber_ == nullptr) {
    participant_->delete_contained_entities();
    factory->delete_participant(participant_);
    fail("DDS refused to create the publisher or subscriber");
  }
  try {
    graph_ = std::make_unique<qz_graph::GraphPublisher>(*this);
  } catch (...) {
    participant_->delete_contained_entities();
    factory->delete_participant(participant_);
    throw;
  }
}

Participant::~Participant()
{
  participant_->set_listener(nullptr);
  graph_.reset();
  participant_->delete_contained_entities();
  dds::DomainParticipantFactory::get_instance()->delete_participant(participant_);
}

Gid Participant::gid() const
{
  return gid_of(participant_->guid());
}

dds::Topic * Participant::acquire_topic(const std::string & name, const rclcpp::detail::TypeOps & type)
{
  std::lock_guard<std::mutex> lock(topics_mutex_);
  const std::string type_name = type.support->dds_name;
  auto found = topics_.find(name);
  if (found != topics_.end()) {
    if (found->second.topic->get_type_name() != type_name) {
      throw std::runtime_error(
        "topic '" + name + "' already exists with type '" + found->second.topic->get_type_name() +
        "', not '" + type_name + "'");
    }
    ++found->second.users;
    return found->second.topic;
  }
  if (participant_->find_type(type_name).empty()) {
    dds::TypeSupport support(new GenericType(type));
    if (support.register_type(participant_) != ReturnCode_t::RETCODE_OK) {
      throw std::runtime_error("could not register type '" + type_name + "'");
    }
  }
  dds::Topic * topic = participant_->create_topic(name, type_name, dds::TOPIC_QOS_DEFAULT);
  if (topic == nullptr) {
    throw std::runtime_error("could not create topic '" + name + "'");
  }
  topics_.emplace(name, TopicEntry{topic, 1});
  return topic;
}

void Participant::release_topic(dds::Topic * topic)
{
  std::lock_guard<std::mutex> lock(topics_mutex_);
  auto found = std::find_if(
    topics_.begin(), topics_.end(), [topic](const auto & entry) { return entry.second.topic == topic; });
  if (found == topics_.end()) {
    return;
  }
  if (--found->second.users == 0) {
    participant_->delete_topic(topic);
    topics_.erase(found);
  }
}

Gid gid_of(const eprosima::fastrtps::rtps::GUID_t & guid)
{
  Gid gid{};
  std::memcpy(gid.data(), guid.guidPrefix.value, 12);
  std::memcpy(gid.data() + 12, guid.entityId.value, 4);
  return gid;
}

}  // namespace qz_dds

// Fast DDS 2.9 (Debian's build) deletes an object of its RTPS writers through
// a pointer of another size when a DataWriter is deleted, which
// AddressSanitizer reports as new-delete-type-mismatch and aborts on. That
// one check is turned off for programs using this layer; every other check
// stays. ASAN_OPTIONS from the environment still applies on top.
#if defined(__SANITIZE_ADDRESS__)
#define QZ_DDS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_DDS_ASAN 1
#endif
#endif

#ifdef QZ_DDS_ASAN
extern "C" const char * __asan_default_options()
{
  return "new_delete_type_mismatch=0";
}
#endif
