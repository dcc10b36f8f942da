// The session's private state, shared by its source files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <zenoh.hxx>

#include "SubscriptionChannels.hpp"
#include "ZenohSession.hpp"

namespace QzRos2Bridge {

struct PendingSubscription {
  std::string key;
  PayloadCallback callback;
  std::int32_t channel_id;
};

// A key's Zenoh publisher and how many channels use it.
struct PublishedKey {
  zenoh::Publisher publisher;
  std::size_t uses;
};

// A key's Zenoh subscriber and its channels. The subscriber is declared last
// so that it is undeclared first, before the table lets go of the channels.
struct SubscribedKey {
  std::shared_ptr<SubscriptionChannels> channels;
  zenoh::Subscriber<void> subscriber;
};

// Fields in this order: destruction undeclares the data entries and the
// endpoints before the session they belong to is closed.
struct ZenohSession::Impl {
  std::optional<zenoh::Session> session;
  std::optional<zenoh::Queryable<void>> publisher_endpoint;
  std::optional<zenoh::Queryable<void>> subscriber_endpoint;
  std::optional<zenoh::Queryable<void>> shutdown_endpoint;
  std::optional<zenoh::Queryable<void>> info_endpoint;
  std::unordered_map<std::string, PublishedKey> publishers;
  std::unordered_map<std::string, SubscribedKey> subscribers;
  std::mutex mutex;  // the session lock
  std::vector<PendingSubscription> pending_subscriptions;
  std::vector<std::string> pending_publisher_keys;
  qz_zenoh::BridgeInfo info;
  std::optional<std::string> key_prefix;
  bool running = false;
};

// One line, written at once so that lines of concurrent threads stay whole.
inline void WriteOut(const std::string& text) {
  std::cout << ("[ZenohSession] " + text + "\n") << std::flush;
}
inline void WriteErr(const std::string& text) {
  std::cerr << ("[ZenohSession] " + text + "\n") << std::flush;
}

// The endpoint reply: the bytes on the endpoint's own key, default options.
void SendReply(const zenoh::Query& query, const std::string& key, const std::string& bytes);

}  // namespace QzRos2Bridge
