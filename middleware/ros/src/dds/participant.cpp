/*
 * Builds a Cyclone DDS participant from a ROS context. Before the participant, it makes sure the
 * domain is configured: domains are shared per domain id through a weak_ptr registry, so the first
 * participant creates the domain and the last one to go deletes it. Each participant then makes
 * one publisher and one subscriber, and it counts its topics by name so that endpoints on one name
 * share a single topic entity. gid_of turns any entity's GUID into the 16-byte Gid.
 */
#include "dds/participant.hpp"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "dds/cdr_sertype.hpp"
#include "dds/dds_error.hpp"
#include "dds/discovery.hpp"
#include "dds/endpoint_qos.hpp"

namespace qz_dds
{

namespace
{

std::mutex & domains_mutex()
{
  static std::mutex mutex;
  return mutex;
}

// Cyclone configures a domain once per process: the first participant of a
// domain sets it up, the last one takes it down. Locked by domains_mutex().
std::map<std::size_t, std::weak_ptr<void>> & domains()
{
  // The map is never deleted, so it stays usable for Participants destroyed late during static
  // destruction.
  static auto * live = new std::map<std::size_t, std::weak_ptr<void>>();
  return *live;
}

[[noreturn]] void fail(const std::string & message)
{
  QZ_DDS_FAIL(message, "failed to create participant");
}

std::shared_ptr<void> acquire_domain(const qz_rcl::RclContext & settings)
{
  std::lock_guard<std::mutex> lock(domains_mutex());
  // For a new id, operator[] inserts an empty weak_ptr; lock() then returns null and the domain is
  // created below.
  auto & entry = domains()[settings.domain_id];
  if (auto existing = entry.lock()) {
    return existing;
  }
  const char * user_uri = std::getenv("CYCLONEDDS_URI");
  std::string config;
  try {
    config =
      domain_config(settings.discovery_range, settings.static_peers, user_uri ? user_uri : "");
  } catch (const std::invalid_argument & error) {
    fail(error.what());
  }
  const dds_entity_t domain =
    dds_create_domain(static_cast<dds_domainid_t>(settings.domain_id), config.c_str());
  // The domain already exists under other code's configuration. An empty pointer is returned so
  // this code never deletes it, and the expired entry makes the next participant try again.
  if (domain == DDS_RETCODE_PRECONDITION_NOT_MET) {
    // Made by other DDS code of this process, with its own configuration.
    return std::shared_ptr<void>();
  }
  if (domain < 0) {
    fail(std::string("DDS refused the domain configuration: ") + dds_strretcode(domain));
  }
  // The pointer holds nothing; its deleter deletes the domain when the last Participant of this id
  // drops domain_.
  std::shared_ptr<void> created(nullptr, [domain](void *) { dds_delete(domain); });
  entry = created;
  return created;
}

}  // namespace

Participant::Participant(const qz_rcl::RclContext & settings)
{
  // Ids above 232 are refused before anything is created.
  if (settings.domain_id > 232) {
    fail("domain id " + std::to_string(settings.domain_id) + " is out of range (0-232)");
  }
  // The domain is configured first so that the participant below is made under this configuration.
  domain_ = acquire_domain(settings);

  QosPtr qos(dds_create_qos());
  // For example, enclave "/" gives USER_DATA "enclave=/;".
  const std::string user_data = "enclave=" + settings.enclave + ";";
  dds_qset_userdata(qos.get(), user_data.data(), user_data.size());
  dds_qset_entity_name(qos.get(), settings.enclave.c_str());
  participant_ =
    dds_create_participant(static_cast<dds_domainid_t>(settings.domain_id), qos.get(), nullptr);
  if (participant_ < 0) {
    fail(std::string("DDS refused to create the participant: ") + dds_strretcode(participant_));
  }
  publisher_ = dds_create_publisher(participant_, nullptr, nullptr);
  subscriber_ = dds_create_subscriber(participant_, nullptr, nullptr);
  if (publisher_ < 0 || subscriber_ < 0) {
    // The destructor does not run when the constructor throws, so the participant is deleted here
    // along with whatever it already holds.
    dds_delete(participant_);
    fail("DDS refused to create the publisher or subscriber");
  }
}

Participant::~Participant()
{
  // Deleting the participant also deletes the publisher, the subscriber and the topics made on it;
  // domain_ is released after this body runs.
  dds_delete(participant_);
}

Gid Participant::gid() const
{
  return gid_of(participant_);
}

dds_entity_t Participant::acquire_topic(
  const std::string & name, const rclcpp::detail::TypeOps & type)
{
  std::lock_guard<std::mutex> lock(topics_mutex_);
  const std::string type_name = type.support->dds_name;
  auto found = topics_.find(name);
  if (found != topics_.end()) {
    // The same name with another type throws; with the same type it only adds a user.
    if (found->second.type_name != type_name) {
      throw std::runtime_error(
        "topic '" + name + "' already exists with type '" + found->second.type_name + "', not '" +
        type_name + "'");
    }
    ++found->second.users;
    return found->second.topic;
  }
  ddsi_sertype * sertype = make_cdr_sertype(type);
  const dds_entity_t topic =
    dds_create_topic_sertype(participant_, name.c_str(), &sertype, nullptr, nullptr, nullptr);
  if (topic < 0) {
    // Not taken over by Cyclone on failure.
    ddsi_sertype_unref(sertype);
    throw std::runtime_error("could not create topic '" + name + "': " + dds_strretcode(topic));
  }
  topics_.emplace(name, TopicEntry{topic, type_name, 1});
  return topic;
}

void Participant::release_topic(dds_entity_t topic)
{
  std::lock_guard<std::mutex> lock(topics_mutex_);
  // Linear search by entity; a topic that is not in the map is ignored.
  for (auto entry = topics_.begin(); entry != topics_.end(); ++entry) {
    if (entry->second.topic == topic) {
      if (--entry->second.users == 0) {
        dds_delete(topic);
        topics_.erase(entry);
      }
      return;
    }
  }
}

Gid gid_of(dds_entity_t entity)
{
  dds_guid_t guid{};
  dds_get_guid(entity, &guid);
  Gid gid{};
  // All 16 bytes of the GUID are copied: the prefix followed by the entity id.
  std::memcpy(gid.data(), guid.v, gid.size());
  return gid;
}

}  // namespace qz_dds
