// Which writers and readers exist on which DDS topic, local and discovered,
// for Node::count_publishers / count_subscribers. Fed by the participant's
// DCPSPublication and DCPSSubscription built-in topics and by our own
// endpoints as they come and go.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include <dds/dds.h>

#include "dds/gid.hpp"

namespace qz_graph
{

class EndpointCensus
{
public:
  enum class Kind
  {
    Writer,
    Reader
  };

  // Reads the built-in topics of `participant`; throws std::runtime_error
  // when DDS refuses the readers.
  explicit EndpointCensus(dds_entity_t participant);
  // Returns once no listener of the census runs.
  ~EndpointCensus();
  EndpointCensus(const EndpointCensus &) = delete;
  EndpointCensus & operator=(const EndpointCensus &) = delete;

  void add(Kind kind, const qz_dds::Gid & gid, const std::string & topic);
  void remove(Kind kind, const qz_dds::Gid & gid);
  std::size_t count(Kind kind, const std::string & topic) const;

private:
  static void on_publications(dds_entity_t reader, void * arg);
  static void on_subscriptions(dds_entity_t reader, void * arg);
  void take_all(dds_entity_t reader, Kind kind);
  std::map<qz_dds::Gid, std::string> & table(Kind kind);

  dds_entity_t publications_ = 0;
  dds_entity_t subscriptions_ = 0;
  mutable std::mutex mutex_;
  std::map<qz_dds::Gid, std::string> writers_;
  std::map<qz_dds::Gid, std::string> readers_;
};

}  // namespace qz_graph
