/*
 * Wraps a zenoh session for the peer tool. The constructor opens a client session to one endpoint,
 * while FromConfig takes full config text. Query and QueryAndWait send a get and block until the
 * final callback or the timeout. Put sends one sample. Listen subscribes and hands each payload to
 * the caller on the calling thread. Zenoh callbacks share their results with the waiting thread
 * through a shared_ptr holding a mutex and a condition variable.
 */
#include "PeerLink.hpp"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace qz_peer {

namespace {

// Client mode: the bridge routes our queries and samples; nothing to discover.
zenoh::Config PeerConfig(const std::string& connect_endpoint,
                         std::optional<std::uint16_t> batch_size) {
  // Multicast scouting is off, so the link goes only to the given endpoint. batch_size, when
  // given, is added as the transmit batch size.
  auto config =
      zenoh::Config::from_str(R"({"mode":"client","connect":{"endpoints":[")" + connect_endpoint +
                              R"("]},"scouting":{"multicast":{"enabled":false}}})");
  if (batch_size) config.insert_json5("transport/link/tx/batch_size", std::to_string(*batch_size));
  return config;
}

}  // namespace

PeerLink::PeerLink(const std::string& connect_endpoint, std::optional<std::uint16_t> batch_size)
    : session_(zenoh::Session::open(PeerConfig(connect_endpoint, batch_size))) {}

PeerLink PeerLink::FromConfig(const std::string& config_json) {
  return PeerLink(zenoh::Session::open(zenoh::Config::from_str(config_json)));
}

std::vector<QueryReply> PeerLink::Query(const std::string& key, const std::string* payload,
                                        std::chrono::milliseconds timeout) const {
  return QueryAndWait(session_, key, payload, timeout);
}

std::vector<QueryReply> QueryAndWait(const zenoh::Session& session, const std::string& key,
                                     const std::string* payload, std::chrono::milliseconds timeout,
                                     zenoh::QueryTarget target) {
  // Both callbacks capture this state by shared_ptr, so it stays alive even if the wait gives up
  // before zenoh drops the callbacks.
  struct Shared {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    std::vector<QueryReply> replies;
  };
  auto shared = std::make_shared<Shared>();

  zenoh::Session::GetOptions options;
  options.timeout_ms = static_cast<std::uint64_t>(timeout.count());
  if (payload != nullptr) {
    options.payload = zenoh::Bytes(*payload);
  }
  options.target = target;
  session.get(
      zenoh::KeyExpr(key), "",
      [shared](zenoh::Reply& reply) {
        QueryReply collected;
        // Error replies are kept and flagged rather than dropped. Only ok replies carry a key.
        if (reply.is_ok()) {
          collected.key = std::string(reply.get_ok().get_keyexpr().as_string_view());
          collected.payload = reply.get_ok().get_payload().as_string();
        } else {
          collected.is_error = true;
          collected.payload = reply.get_err().get_payload().as_string();
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->replies.push_back(std::move(collected));
      },
      [shared]() {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->done = true;
        shared->done_changed.notify_all();
      },
      std::move(options));

  std::unique_lock<std::mutex> lock(shared->mutex);
  // The layer ends the query itself at the timeout; the margin only guards a hang.
  shared->done_changed.wait_for(lock, timeout + std::chrono::seconds(2),
                                [&] { return shared->done; });
  // The wait can end on its own deadline, in which case the replies gathered so far are returned.
  // The copy is taken while the lock is held.
  return shared->replies;
}

void PeerLink::Put(const std::string& key, const std::string& payload) const {
  session_.put(zenoh::KeyExpr(key), zenoh::Bytes(payload));
}

// Returns how many payloads reached on_payload. The loop ends at one overall deadline, not a
// deadline per payload, or as soon as on_payload returns false.
int PeerLink::Listen(const std::string& key,
                     const std::function<bool(const std::string&)>& on_payload,
                     std::chrono::milliseconds timeout) const {
  struct Shared {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::string> payloads;
  };
  auto shared = std::make_shared<Shared>();
  zenoh::Subscriber<void> subscriber = session_.declare_subscriber(
      zenoh::KeyExpr(key),
      [shared](zenoh::Sample& sample) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->payloads.push_back(sample.get_payload().as_string());
        shared->arrived.notify_all();
      },
      []() {});

  // Samples are handed on from this thread so on_payload never runs on a Zenoh thread.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int count = 0;
  std::unique_lock<std::mutex> lock(shared->mutex);
  while (true) {
    if (!shared->arrived.wait_until(lock, deadline, [&] { return !shared->payloads.empty(); })) {
      break;
    }
    std::string payload = std::move(shared->payloads.front());
    shared->payloads.pop_front();
    // The lock is released while on_payload runs so the subscriber callback can keep queueing
    // samples.
    lock.unlock();
    ++count;
    const bool more = on_payload(payload);
    lock.lock();
    if (!more) {
      break;
    }
  }
  lock.unlock();
  // Payloads still queued when the loop ends are discarded along with the subscriber.
  std::move(subscriber).undeclare();
  return count;
}

}  // namespace qz_peer
