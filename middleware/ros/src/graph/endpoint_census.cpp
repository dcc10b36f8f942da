#include "graph/endpoint_census.hpp"

#include <algorithm>

namespace qz_graph
{

namespace rtps = eprosima::fastrtps::rtps;

std::map<rtps::GUID_t, std::string> & EndpointCensus::table(Kind kind)
{
  return kind == Kind::Writer ? writers_ : readers_;
}

void EndpointCensus::add(Kind kind, const rtps::GUID_t & guid, const std::string & topic)
{
  std::lock_guard<std::mutex> lock(mutex_);
  table(kind)[guid] = topic;
}

void EndpointCensus::remove(Kind kind, const rtps::GUID_t & guid)
{
  std::lock_guard<std::mutex> lock(mutex_);
  table(kind).erase(guid);
}

std::size_t EndpointCensus::count(Kind kind, const std::string & topic) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  const auto & entries = kind == Kind::Writer ? writers_ : readers_;
  return static_cast<std::size_t>(std::count_if(
    entries.begin(), entries.end(), [&topic](const auto & entry) { return entry.second == topic; }));
}

void EndpointCensus::on_publisher_discovery(
  eprosima::fastdds::dds::DomainParticipant *, rtps::WriterDiscoveryInfo && info)
{
  switch (info.status) {
    case rtps::WriterDiscoveryInfo::DISCOVERED_WRITER:
      add(Kind::Writer, info.info.guid(), info.info.topicName().to_string());
      break;
    case rtps::WriterDiscoveryInfo::REMOVED_WRITER:
      remove(Kind::Writer, info.info.guid());
      break;
    default:
      break;
  }
}

void EndpointCensus::on_subscriber_discovery(
  eprosima::fastdds::dds::DomainParticipant *, rtps::ReaderDiscoveryInfo && info)
{
  switch (info.status) {
    case rtps::ReaderDiscoveryInfo::DISCOVERED_READER:
      add(Kind::Reader, info.info.guid(), info.info.topicName().to_string());
      break;
    case rtps::ReaderDiscoveryInfo::REMOVED_READER:
      remove(Kind::Reader, info.info.guid());
      break;
    default:
      break;
  }
}

}  // namespace qz_graph
