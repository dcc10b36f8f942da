/*
 * Keeps, for each writer and reader gid, the DDS topic it is on, in two maps under one mutex.
 * Built-in topic readers on the participant feed the maps from DDS listener threads through
 * take_all. Local endpoints call add and remove directly, and count scans one map for an exact
 * topic string.
 */
#include "graph/endpoint_census.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qz_graph
{

namespace
{

qz_dds::Gid to_gid(const dds_guid_t & guid)
{
  qz_dds::Gid gid{};
  std::memcpy(gid.data(), guid.v, gid.size());
  return gid;
}

}  // namespace

EndpointCensus::EndpointCensus(dds_entity_t participant)
{
  // dds_create_reader copies the listener, so switching the callback between the two readers and
  // deleting the listener afterwards leaves each reader with its own handler, with this census as
  // argument.
  dds_listener_t * listener = dds_create_listener(this);
  dds_lset_data_available(listener, &EndpointCensus::on_publications);
  publications_ =
    dds_create_reader(participant, DDS_BUILTIN_TOPIC_DCPSPUBLICATION, nullptr, listener);
  dds_lset_data_available(listener, &EndpointCensus::on_subscriptions);
  subscriptions_ =
    dds_create_reader(participant, DDS_BUILTIN_TOPIC_DCPSSUBSCRIPTION, nullptr, listener);
  dds_delete_listener(listener);
  // On failure, whichever reader was created is deleted before throwing, since the destructor will
  // not run.
  if (publications_ < 0 || subscriptions_ < 0) {
    for (const dds_entity_t reader : {publications_, subscriptions_}) {
      if (reader > 0) {
        dds_delete(reader);
      }
    }
    throw std::runtime_error("could not read the DDS built-in topics");
  }
  // Endpoints known before the listeners were set.
  take_all(publications_, Kind::Writer);
  take_all(subscriptions_, Kind::Reader);
}

EndpointCensus::~EndpointCensus()
{
  dds_delete(publications_);
  dds_delete(subscriptions_);
}

std::map<qz_dds::Gid, std::string> & EndpointCensus::table(Kind kind)
{
  return kind == Kind::Writer ? writers_ : readers_;
}

void EndpointCensus::add(Kind kind, const qz_dds::Gid & gid, const std::string & topic)
{
  std::lock_guard<std::mutex> lock(mutex_);
  table(kind)[gid] = topic;
}

void EndpointCensus::remove(Kind kind, const qz_dds::Gid & gid)
{
  std::lock_guard<std::mutex> lock(mutex_);
  table(kind).erase(gid);
}

std::size_t EndpointCensus::count(Kind kind, const std::string & topic) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Same choice as table(), which is non-const.
  const auto & entries = kind == Kind::Writer ? writers_ : readers_;
  return static_cast<std::size_t>(std::count_if(
    entries.begin(), entries.end(),
    [&topic](const auto & entry) { return entry.second == topic; }));
}

void EndpointCensus::on_publications(dds_entity_t reader, void * arg)
{
  static_cast<EndpointCensus *>(arg)->take_all(reader, Kind::Writer);
}

void EndpointCensus::on_subscriptions(dds_entity_t reader, void * arg)
{
  static_cast<EndpointCensus *>(arg)->take_all(reader, Kind::Reader);
}

void EndpointCensus::take_all(dds_entity_t reader, Kind kind)
{
  constexpr std::size_t kBatch = 16;
  void * samples[kBatch] = {};
  dds_sample_info_t infos[kBatch];
  while (true) {
    // Null sample pointers make dds_take loan up to 16 samples, which dds_return_loan gives back.
    // The loop repeats until nothing is left or an error is returned.
    const dds_return_t taken = dds_take(reader, samples, infos, kBatch, kBatch);
    if (taken <= 0) {
      return;
    }
    for (dds_return_t i = 0; i < taken; ++i) {
      const auto * endpoint = static_cast<const dds_builtintopic_endpoint_t *>(samples[i]);
      const qz_dds::Gid gid = to_gid(endpoint->key);
      // An endpoint that is disposed or has no writers left is dropped. A live one is added, or
      // its topic overwritten, keyed by gid.
      if (infos[i].instance_state != DDS_IST_ALIVE) {
        remove(kind, gid);
      } else if (infos[i].valid_data && endpoint->topic_name != nullptr) {
        add(kind, gid, endpoint->topic_name);
      }
    }
    dds_return_loan(reader, samples, taken);
  }
}

}  // namespace qz_graph
