// The registry of bridged message types: for each ROS type name, the two
// factories that create a channel of that type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "ChannelFactories.hpp"
#include "QzRosNode.hpp"
#include "Ros2QoSConfig.hpp"
#include "ZenohSession.hpp"

namespace QzRos2Bridge {

// (node, session, topic name, data key, QoS) -> the new channel's id: a
// publisher id of the node for publisher_factory, a subscriber id for
// subscriber_factory. Exceptions of the node or the session pass through.
using ChannelFactory =
    std::function<std::int32_t(std::shared_ptr<QzRosNode>, ZenohSession&, const std::string&,
                               const std::string&, const qz_zenoh::Ros2QoSConfig&)>;

struct TypeAdapter {
  ChannelFactory publisher_factory;   // Zenoh to ROS
  ChannelFactory subscriber_factory;  // ROS to Zenoh
};

// Filled once at start-up, read-only afterwards, so it needs no lock. Names
// match byte for byte: no case folding, trimming or other normalisation.
class TypeRegistry {
 public:
  // Registering a name again replaces its factories.
  template <typename RosT, typename ProtoT>
  void Register(const std::string& type_name);

  bool HasType(const std::string& type_name) const;

  // -1 when the name is not registered; node and session are then untouched.
  std::int32_t CreatePublisher(const std::string& type_name, std::shared_ptr<QzRosNode> node,
                               ZenohSession& session, const std::string& topic_name,
                               const std::string& data_key,
                               const qz_zenoh::Ros2QoSConfig& qos) const;
  std::int32_t CreateSubscriber(const std::string& type_name, std::shared_ptr<QzRosNode> node,
                                ZenohSession& session, const std::string& topic_name,
                                const std::string& data_key,
                                const qz_zenoh::Ros2QoSConfig& qos) const;

  // The adapter registered under exactly this name, or null.
  const TypeAdapter* Find(const std::string& type_name) const;
  std::size_t Size() const { return adapters_.size(); }

 private:
  std::int32_t Create(ChannelFactory TypeAdapter::*factory, const std::string& type_name,
                      std::shared_ptr<QzRosNode> node, ZenohSession& session,
                      const std::string& topic_name, const std::string& data_key,
                      const qz_zenoh::Ros2QoSConfig& qos) const;

  std::unordered_map<std::string, TypeAdapter> adapters_;
};

// The 27 bridged types.
void RegisterBuiltinTypes(TypeRegistry& registry);

template <typename RosT, typename ProtoT>
void TypeRegistry::Register(const std::string& type_name) {
  TypeAdapter adapter{&CreatePublisherChannel<RosT, ProtoT, QzRosNode, ZenohSession>,
                      &CreateSubscriberChannel<RosT, ProtoT, QzRosNode, ZenohSession>};
  TypeAdapter& entry = adapters_[type_name];
  entry.publisher_factory = std::move(adapter.publisher_factory);
  entry.subscriber_factory = std::move(adapter.subscriber_factory);
}

}  // namespace QzRos2Bridge
