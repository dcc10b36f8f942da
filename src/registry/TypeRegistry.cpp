/*
 * Looks up a type's adapter by exact name and runs one of its two factories. CreatePublisher and
 * CreateSubscriber differ only in the member pointer they pass to Create, so both share one lookup
 * and one unknown-name path. Find is the single lookup that both HasType and Create go through.
 */
#include "TypeRegistry.hpp"

namespace QzRos2Bridge {

const TypeAdapter* TypeRegistry::Find(const std::string& type_name) const {
  const auto entry = adapters_.find(type_name);
  // The pointer refers into the map's own entry. It stays valid when other names are registered
  // later, because unordered_map keeps element addresses across inserts and rehashes.
  return entry == adapters_.end() ? nullptr : &entry->second;
}

bool TypeRegistry::HasType(const std::string& type_name) const {
  return Find(type_name) != nullptr;
}

std::int32_t TypeRegistry::CreatePublisher(const std::string& type_name,
                                           std::shared_ptr<QzRosNode> node, ZenohSession& session,
                                           const std::string& topic_name,
                                           const std::string& data_key,
                                           const qz_zenoh::Ros2QoSConfig& qos) const {
  // Selecting publisher_factory here means the id that comes back is a publisher id of the node.
  return Create(&TypeAdapter::publisher_factory, type_name, std::move(node), session, topic_name,
                data_key, qos);
}

std::int32_t TypeRegistry::CreateSubscriber(const std::string& type_name,
                                            std::shared_ptr<QzRosNode> node, ZenohSession& session,
                                            const std::string& topic_name,
                                            const std::string& data_key,
                                            const qz_zenoh::Ros2QoSConfig& qos) const {
  return Create(&TypeAdapter::subscriber_factory, type_name, std::move(node), session, topic_name,
                data_key, qos);
}

std::int32_t TypeRegistry::Create(ChannelFactory TypeAdapter::*factory,
                                  const std::string& type_name, std::shared_ptr<QzRosNode> node,
                                  ZenohSession& session, const std::string& topic_name,
                                  const std::string& data_key,
                                  const qz_zenoh::Ros2QoSConfig& qos) const {
  const TypeAdapter* adapter = Find(type_name);
  if (adapter == nullptr) {
    // This return comes before any factory runs, so neither the node nor the session has been
    // touched yet.
    return -1;
  }
  // The member pointer picks which of the adapter's two factories runs. The node's shared
  // ownership moves into it, and anything the factory throws reaches the caller unchanged.
  return (adapter->*factory)(std::move(node), session, topic_name, data_key, qos);
}

}  // namespace QzRos2Bridge
