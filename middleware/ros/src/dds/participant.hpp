// A DDS participant with the settings of a ROS context (domain, discovery,
// enclave), its publisher and subscriber, and the topics, which it makes
// once per name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <dds/dds.h>

#include "dds/gid.hpp"
#include "rcl/rcl_context.hpp"
#include "rclcpp/detail/type_ops.hpp"

namespace qz_dds
{

class Participant
{
public:
  // Throws rclcpp::exceptions::RCLError when DDS refuses it.
  explicit Participant(const qz_rcl::RclContext & settings);
  ~Participant();
  Participant(const Participant &) = delete;
  Participant & operator=(const Participant &) = delete;

  dds_entity_t participant() const
  {
    return participant_;
  }
  dds_entity_t publisher() const
  {
    return publisher_;
  }
  dds_entity_t subscriber() const
  {
    return subscriber_;
  }
  Gid gid() const;

  // The topic `name` of `type`, created on first use and counted. Throws
  // std::runtime_error when the name is taken by another type.
  dds_entity_t acquire_topic(const std::string & name, const rclcpp::detail::TypeOps & type);
  void release_topic(dds_entity_t topic);

private:
  struct TopicEntry
  {
    dds_entity_t topic;
    std::string type_name;
    std::size_t users;
  };

  std::shared_ptr<void> domain_;
  dds_entity_t participant_ = 0;
  dds_entity_t publisher_ = 0;
  dds_entity_t subscriber_ = 0;

  std::mutex topics_mutex_;
  std::map<std::string, TopicEntry> topics_;
};

// Gid of a DDS entity: its 12-byte GUID prefix and 4-byte entity id, as on
// the wire.
Gid gid_of(dds_entity_t entity);

}  // namespace qz_dds
