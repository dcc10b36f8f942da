#pragma once

#include <cstdint>
#include <string>

#include "ChannelRegistry.hpp"
#include "Ros2QoSConfig.hpp"
#include "qz_zenoh_shared/control_messages.pb.h"

// The prefix, "/data", then the topic name exactly as given (no separator added).
std::string MakeDataKey(const std::string& key_prefix, const std::string& topic_name);

// A reply; an empty error message leaves the field unset (the same on the wire).
qz_zenoh::ControlResponse MakeResponse(std::uint32_t request_id, qz_zenoh::ControlStatus status,
                                       std::int32_t result_id, const std::string& error_message);

// The parts of the bridge a control handler drives: the type registry, the
// node and the session. The handlers see only this, so their replies can be
// checked without ROS or Zenoh.
class ChannelBackend {
 public:
  virtual ~ChannelBackend() = default;

  virtual const std::string& KeyPrefix() const = 0;
  virtual bool HasType(const std::string& msg_type) const = 0;
  // Run the type's factory and give the new id; may throw std::exception. A
  // factory that fails undoes its own part, so the caller has nothing to
  // release: releasing the key here could stop another live channel on it.
  virtual std::int32_t CreatePublisher(const std::string& msg_type, const std::string& topic_name,
                                       const std::string& data_key,
                                       const qz_zenoh::Ros2QoSConfig& qos) = 0;
  virtual std::int32_t CreateSubscriber(const std::string& msg_type, const std::string& topic_name,
                                        const std::string& data_key,
                                        const qz_zenoh::Ros2QoSConfig& qos) = 0;
  // Release the ROS entity of the id, then the channel's use of the key.
  virtual void RemovePublisher(std::int32_t publisher_id, const std::string& data_key) = 0;
  virtual void RemoveSubscriber(std::int32_t subscriber_id, const std::string& data_key) = 0;
  virtual void LogInfo(const std::string& line) = 0;
};

qz_zenoh::ControlResponse HandleCreatePublisher(const qz_zenoh::ControlCreatePublisher& request,
                                                ChannelBackend& backend, ChannelRegistry& channels);
qz_zenoh::ControlResponse HandleCreateSubscriber(const qz_zenoh::ControlCreateSubscriber& request,
                                                 ChannelBackend& backend,
                                                 ChannelRegistry& channels);
qz_zenoh::ControlResponse HandleRemovePublisher(const qz_zenoh::ControlRemovePublisher& request,
                                                ChannelBackend& backend, ChannelRegistry& channels);
qz_zenoh::ControlResponse HandleRemoveSubscriber(const qz_zenoh::ControlRemoveSubscriber& request,
                                                 ChannelBackend& backend,
                                                 ChannelRegistry& channels);
