#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zenoh.hxx"

namespace qz_peer {

// One reply to a query: its payload, and whether it was an error reply.
struct QueryReply {
  bool is_error = false;
  std::string key;
  std::string payload;
};

// Sends a query on `session` (with a payload unless `payload` is null) and
// waits until every reply is in or the timeout passed.
std::vector<QueryReply> QueryAndWait(const zenoh::Session& session, const std::string& key,
                                     const std::string* payload, std::chrono::milliseconds timeout,
                                     zenoh::QueryTarget target = Z_QUERY_TARGET_DEFAULT);

// The peer's Zenoh session, connected to the bridge's endpoint.
class PeerLink {
 public:
  // `batch_size`: what the session proposes in its handshake (the layer's default if unset).
  explicit PeerLink(const std::string& connect_endpoint,
                    std::optional<std::uint16_t> batch_size = std::nullopt);
  // From a whole Zenoh configuration text.
  static PeerLink FromConfig(const std::string& config_json);

  // Sends a query (with a payload unless `payload` is null) and waits until
  // every reply is in or the timeout passed.
  std::vector<QueryReply> Query(const std::string& key, const std::string* payload,
                                std::chrono::milliseconds timeout) const;

  void Put(const std::string& key, const std::string& payload) const;

  // Calls `on_payload` for each sample on `key` until it returns false or the
  // timeout passes; returns how many samples arrived.
  int Listen(const std::string& key, const std::function<bool(const std::string&)>& on_payload,
             std::chrono::milliseconds timeout) const;

  // For callers that keep their own entities (the benchmark).
  const zenoh::Session& Session() const { return session_; }

 private:
  explicit PeerLink(zenoh::Session session) : session_(std::move(session)) {}
  zenoh::Session session_;
};

}  // namespace qz_peer
