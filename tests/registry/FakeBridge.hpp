// Stand-ins for the node and the session that record what the relays and
// factories ask of them.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <builtin_interfaces/msg/time.hpp>

#include "Ros2QoSConfig.hpp"

namespace QzRos2Bridge::test {

class FakeNode {
 public:
  // Returns the fixed stamp and counts each read, so tests can check that a relay read the clock
  // once, or not at all.
  builtin_interfaces::msg::Time now() const {
    ++clock_reads;
    return stamp;
  }

  template <typename RosT>
  std::int32_t AddPublisher(const std::string& topic_name, const qz_zenoh::Ros2QoSConfig&) {
    // The id is taken before fail_add is checked, so a refused call still uses up an id and still
    // leaves its line in calls.
    const std::int32_t id = next_publisher_id++;
    calls.push_back("AddPublisher " + topic_name + " -> " + std::to_string(id));
    if (fail_add) {
      throw std::runtime_error("topic refused");
    }
    return id;
  }

  template <typename RosT>
  std::int32_t AddSubscriber(const std::string& topic_name,
                             std::function<void(const RosT&)> callback,
                             const qz_zenoh::Ros2QoSConfig&) {
    const std::int32_t id = next_subscriber_id++;
    calls.push_back("AddSubscriber " + topic_name + " -> " + std::to_string(id));
    if (fail_add) {
      throw std::runtime_error("topic refused");
    }
    // Stored as std::any keyed by id; a second subscriber with the same id would replace the
    // first.
    subscriptions[id] = std::move(callback);
    return id;
  }

  // Delivers a message as ROS would, to the subscription of `id`.
  template <typename RosT>
  void Deliver(std::int32_t id, const RosT& message) {
    // at() throws std::out_of_range for an unknown id, and any_cast throws std::bad_any_cast if
    // RosT is not the type the subscriber was added with.
    std::any_cast<std::function<void(const RosT&)>&>(subscriptions.at(id))(message);
  }

  template <typename RosT>
  void Publish(std::int32_t publisher_id, const RosT& message) {
    // Throws the same text the relay tests expect to see on stderr, such as "Publisher ID -2 not
    // found" for id -2.
    if (publish_error) {
      throw std::invalid_argument("Publisher ID " + std::to_string(publisher_id) + " not found");
    }
    published.emplace_back(message);
  }

  void RemovePublisher(std::int32_t id) {
    calls.push_back("RemovePublisher " + std::to_string(id));
  }
  void RemoveSubscriber(std::int32_t id) {
    calls.push_back("RemoveSubscriber " + std::to_string(id));
  }

  builtin_interfaces::msg::Time stamp{};
  // Mutable because now() is const.
  mutable int clock_reads = 0;
  bool fail_add = false;
  bool publish_error = false;
  std::int32_t next_publisher_id = 0;
  std::int32_t next_subscriber_id = 0;
  std::vector<std::string> calls;
  std::vector<std::any> published;
  std::map<std::int32_t, std::any> subscriptions;
};

class FakeSession {
 public:
  using PayloadCallback = std::function<void(std::string_view)>;

  // The call is recorded before fail_declare can throw, so a failed subscription still shows in
  // calls.
  void AddSubscription(const std::string& key, PayloadCallback callback, std::int32_t channel_id) {
    calls.push_back("AddSubscription " + key + " " + std::to_string(channel_id));
    if (fail_declare) {
      throw std::runtime_error("Failed to declare Subscriber");
    }
    // Keyed by key alone, so a later subscription on the same key replaces the earlier callback.
    subscriptions[key] = std::move(callback);
  }

  void DeclarePublisher(const std::string& key) {
    calls.push_back("DeclarePublisher " + key);
    if (fail_declare) {
      throw std::runtime_error("Failed to declare Publisher");
    }
  }

  void UndeclarePublisher(const std::string& key) { calls.push_back("UndeclarePublisher " + key); }

  // Never fails and never touches calls; puts are checked separately.
  void Publish(const std::string& key, const std::string& bytes) { puts.push_back({key, bytes}); }

  struct Put {
    std::string key;
    std::string bytes;
  };

  bool fail_declare = false;
  std::vector<std::string> calls;
  std::map<std::string, PayloadCallback> subscriptions;
  std::vector<Put> puts;
};

}  // namespace QzRos2Bridge::test
