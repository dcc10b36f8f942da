// The session's private state, shared by its source files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <zenoh.hxx>

#include "SubscriptionChannels.hpp"
#include "ZenohSession.hpp"
#include "qz_bounded_log/bounded_log.hpp"

namespace QzRos2Bridge {

// One line, written at once so that lines of concurrent threads stay whole.
inline void WriteOut(std::string_view text) {
  std::cout << ("[ZenohSession] " + std::string(text) + "\n") << std::flush;
}
inline void WriteErr(std::string_view text) {
  std::cerr << ("[ZenohSession] " + std::string(text) + "\n") << std::flush;
}

struct PendingSubscription {
  std::string key;
  PayloadCallback callback;
  std::int32_t channel_id;
};

// A key's Zenoh publisher, how many channels use it and its put failures.
struct PublishedKey {
  zenoh::Publisher publisher;
  std::size_t uses;
  qz_bounded_log::BoundedLog put_errors;
};

// A key's Zenoh subscriber and its channels. The subscriber is declared last
// so that it is undeclared first, before the table lets go of the channels.
struct SubscribedKey {
  std::shared_ptr<SubscriptionChannels> channels;
  zenoh::Subscriber<void> subscriber;
};

// "No publisher declared" lines, bounded per key. Such a key has no entry in
// the publishers table to own its log: its entry here goes when the key is
// declared, and beyond kMaxKeys one of the others makes room.
class UndeclaredPublishLines {
 public:
  void Line(const std::string& key);
  void Forget(const std::string& key) { logs_.erase(key); }

 private:
  static constexpr std::size_t kMaxKeys = 64;
  std::map<std::string, qz_bounded_log::BoundedLog> logs_;
};

// The lines that peers' samples and queries cause, each kind bounded.
struct SessionLines {
  UndeclaredPublishLines undeclared_publishes;  // under the session lock
  qz_bounded_log::BoundedLog publisher_endpoint_errors{"control/publisher queryable errors",
                                                       WriteErr};
  qz_bounded_log::BoundedLog subscriber_endpoint_errors{"control/subscriber queryable errors",
                                                        WriteErr};
  qz_bounded_log::BoundedLog info_queries{"info queries received from peers", WriteOut};
  qz_bounded_log::BoundedLog info_reply_errors{"info queryable reply errors", WriteErr};
};

// Fields in this order: destruction undeclares the data entries and the
// endpoints before the session they belong to is closed, and before the
// lines their callbacks write go.
struct ZenohSession::Impl {
  SessionLines lines;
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

// The endpoint reply: the bytes on the endpoint's own key, default options.
void SendReply(const zenoh::Query& query, const std::string& key, const std::string& bytes);

}  // namespace QzRos2Bridge
