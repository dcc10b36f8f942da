// The graph tests' observer as a second Cyclone DDS participant, made with
// Cyclone's own API: it learns of our participant and endpoints from the
// built-in topics. Only its ros_discovery_info reader uses our sertype, as
// the Fast DDS observer uses our type support.
#include <dds/dds.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "dds/cdr_sertype.hpp"
#include "graph_observer.hpp"
#include "rclcpp/detail/type_ops.hpp"

namespace qz_test
{

namespace
{

using rmw_dds_common::msg::ParticipantEntitiesInfo;

// Copies as many leading bytes of the DDS GUID as a Gid holds.
Gid gid_of(const dds_guid_t & guid)
{
  Gid gid{};
  std::memcpy(gid.data(), guid.v, gid.size());
  return gid;
}

// dds_qget_userdata hands back a copy the caller frees with dds_free; an absent QoS, unset user
// data or a null value gives "".
std::string user_data_of(const dds_qos_t * qos)
{
  void * value = nullptr;
  std::size_t size = 0;
  if (qos == nullptr || !dds_qget_userdata(qos, &value, &size) || value == nullptr) {
    return "";
  }
  std::string text(static_cast<const char *>(value), size);
  dds_free(value);
  return text;
}

// Same pattern for the entity name: copied out, then freed.
std::string name_of(const dds_qos_t * qos)
{
  char * name = nullptr;
  if (qos == nullptr || !dds_qget_entity_name(qos, &name) || name == nullptr) {
    return "";
  }
  std::string text(name);
  dds_free(name);
  return text;
}

class CycloneObserver final : public GraphObserver
{
public:
  CycloneObserver()
  {
    // Domain 0 with default QoS, the domain the observed participant is expected to join.
    participant_ = dds_create_participant(0, nullptr, nullptr);
    if (participant_ < 0) {
      throw std::runtime_error("observer: no participant");
    }
    participant_reader_ =
      dds_create_reader(participant_, DDS_BUILTIN_TOPIC_DCPSPARTICIPANT, nullptr, nullptr);
    publication_reader_ =
      dds_create_reader(participant_, DDS_BUILTIN_TOPIC_DCPSPUBLICATION, nullptr, nullptr);
    subscription_reader_ =
      dds_create_reader(participant_, DDS_BUILTIN_TOPIC_DCPSSUBSCRIPTION, nullptr, nullptr);
    // Passed by address: dds_create_topic_sertype may swap in an equal sertype already known and
    // takes over the reference on success; on failure the reference is dropped here.
    ddsi_sertype * sertype =
      qz_dds::make_cdr_sertype(rclcpp::detail::type_ops<ParticipantEntitiesInfo>());
    const dds_entity_t topic = dds_create_topic_sertype(
      participant_, "ros_discovery_info", &sertype, nullptr, nullptr, nullptr);
    if (topic < 0) {
      ddsi_sertype_unref(sertype);
    } else {
      dds_qos_t * qos = dds_create_qos();
      // Reliable, transient local and keep-all, so this late-joining reader still receives
      // announcements published before it existed.
      dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
      dds_qset_durability(qos, DDS_DURABILITY_TRANSIENT_LOCAL);
      dds_qset_history(qos, DDS_HISTORY_KEEP_ALL, 0);
      announcement_reader_ = dds_create_reader(participant_, topic, qos, nullptr);
      dds_delete_qos(qos);
    }
    // One check covers every entity; deleting the participant also deletes the readers and topic
    // created under it.
    if (
      participant_reader_ < 0 || publication_reader_ < 0 || subscription_reader_ < 0 || topic < 0 ||
      announcement_reader_ < 0) {
      dds_delete(participant_);
      throw std::runtime_error("observer: no readers");
    }
  }

  ~CycloneObserver() override
  {
    // Deletes the participant together with every reader and topic created under it.
    dds_delete(participant_);
  }

  std::optional<ParticipantEntitiesInfo> latest_from(const Gid & participant) override
  {
    const auto & support = *rclcpp::detail::type_ops<ParticipantEntitiesInfo>().support;
    ddsi_serdata * serdata = nullptr;
    dds_sample_info_t info;
    // Takes one serialized sample at a time, without deserializing it, until none remain.
    while (dds_takecdr(announcement_reader_, &serdata, 1, &info, DDS_ANY_STATE) > 0) {
      const qz_dds::CdrView cdr = qz_dds::cdr_view(serdata);
      ParticipantEntitiesInfo announced;
      // Keeps only valid samples that have data, decode, and whose gid matches in its first 12
      // bytes; each later match replaces the earlier one.
      if (
        info.valid_data && cdr.data != nullptr &&
        support.deserialize(cdr.data, cdr.size, &announced) &&
        std::memcmp(announced.gid.data.data(), participant.data(), 12) == 0) {
        latest_ = announced;
      }
      ddsi_serdata_unref(serdata);
    }
    // latest_ persists across calls, so the last match is returned even when nothing new arrived.
    return latest_;
  }

  std::optional<SeenParticipant> participant(const Gid & participant) override
  {
    // Taking removes samples from the reader, so what was seen accumulates in participants_; a
    // newer sample for the same GUID replaces the older one.
    take_each<dds_builtintopic_participant_t>(participant_reader_, [this](const auto & seen) {
      participants_[gid_of(seen.key)] = SeenParticipant{name_of(seen.qos), user_data_of(seen.qos)};
    });
    auto found = participants_.find(participant);
    return found == participants_.end() ? std::nullopt : std::optional(found->second);
  }

  std::optional<SeenEndpoint> endpoint(const Gid & gid) override
  {
    // Publications and subscriptions both feed the one endpoints_ map, looked up by GUID.
    for (const dds_entity_t reader : {publication_reader_, subscription_reader_}) {
      take_each<dds_builtintopic_endpoint_t>(reader, [this](const auto & seen) {
        // Samples without a topic or type name are skipped.
        if (seen.topic_name != nullptr && seen.type_name != nullptr) {
          endpoints_[gid_of(seen.key)] =
            SeenEndpoint{seen.topic_name, seen.type_name, user_data_of(seen.qos)};
        }
      });
    }
    auto found = endpoints_.find(gid);
    return found == endpoints_.end() ? std::nullopt : std::optional(found->second);
  }

private:
  // Hands every valid sample the built-in topic `reader` holds to `seen`.
  template <typename Sample, typename Seen>
  static void take_each(dds_entity_t reader, const Seen & seen)
  {
    // Takes at most 16 samples per call and returns the loan after each batch before taking more.
    constexpr std::size_t kBatch = 16;
    // Null pointers make dds_take loan its own sample buffers, which dds_return_loan gives back.
    void * samples[kBatch] = {};
    dds_sample_info_t infos[kBatch];
    dds_return_t taken;
    while ((taken = dds_take(reader, samples, infos, kBatch, kBatch)) > 0) {
      for (dds_return_t i = 0; i < taken; ++i) {
        if (infos[i].valid_data) {
          seen(*static_cast<const Sample *>(samples[i]));
        }
      }
      dds_return_loan(reader, samples, taken);
    }
  }

  // Entity handles; the participant owns every reader created under it.
  dds_entity_t participant_ = 0;
  dds_entity_t participant_reader_ = 0;
  dds_entity_t publication_reader_ = 0;
  dds_entity_t subscription_reader_ = 0;
  dds_entity_t announcement_reader_ = 0;
  std::optional<ParticipantEntitiesInfo> latest_;
  std::map<Gid, SeenParticipant> participants_;
  std::map<Gid, SeenEndpoint> endpoints_;
};

}  // namespace

std::unique_ptr<GraphObserver> make_graph_observer()
{
  return std::make_unique<CycloneObserver>();
}

}  // namespace qz_test
