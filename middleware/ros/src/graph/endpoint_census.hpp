// Which writers and readers exist on which DDS topic, local and discovered,
// for Node::count_publishers / count_subscribers. Fed by the participant's
// discovery callbacks and by our own endpoints as they come and go.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include <fastdds/dds/domain/DomainParticipantListener.hpp>
#include <fastdds/rtps/common/Guid.h>

namespace qz_graph
{

class EndpointCensus : public eprosima::fastdds::dds::DomainParticipantListener
{
public:
  enum class Kind { Writer, Reader };

  void add(Kind kind, const eprosima::fastrtps::rtps::GUID_t & guid, const std::string & topic);
  void remove(Kind kind, const eprosima::fastrtps::rtps::GUID_t & guid);
  std::size_t count(Kind kind, const std::string & topic) const;

  void on_publisher_discovery(
    eprosima::fastdds::dds::DomainParticipant * participant,
    eprosima::fastrtps::rtps::WriterDiscoveryInfo && info) override;
  void on_subscriber_discovery(
    eprosima::fastdds::dds::DomainParticipant * participant,
    eprosima::fastrtps::rtps::ReaderDiscoveryInfo && info) override;

private:
  std::map<eprosima::fastrtps::rtps::GUID_t, std::string> & table(Kind kind);

  mutable std::mutex mutex_;
  std::map<eprosima::fastrtps::rtps::GUID_t, std::string> writers_;
  std::map<eprosima::fastrtps::rtps::GUID_t, std::string> readers_;
};

}  // namespace qz_graph
