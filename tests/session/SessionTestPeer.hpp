// A second, independent Zenoh session in the test process that plays the
// peer application: it connects to the bridge session over loopback TCP,
// queries its endpoints, puts on and subscribes to data keys.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <zenoh.hxx>

#include "PeerLink.hpp"
#include "qz_test_support/inbox.hpp"

namespace session_test {

// A TCP port on 127.0.0.1 that nothing listens on right now.
inline int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("bind");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

inline std::string ListenConfig(int port) {
  return R"({"listen":{"endpoints":["tcp/127.0.0.1:)" + std::to_string(port) +
         R"("]},"scouting":{"multicast":{"enabled":false}}})";
}

inline std::string ConnectConfig(int port) {
  return R"({mode: "client", connect: {endpoints: ["tcp/127.0.0.1:)" + std::to_string(port) +
         R"("]}, scouting: {multicast: {enabled: false}}})";
}

// Waits, boundedly, for something another thread does. Deadlines only keep a
// broken build from hanging; no result depends on them.
inline bool Eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

struct PeerReply {
  bool ok = false;
  std::string key;    // of a sample reply
  std::string bytes;  // payload of the sample or of the error
};

using qz_test_support::Inbox;

class TestPeer {
 public:
  explicit TestPeer(int port)
      : session_(zenoh::Session::open(zenoh::Config::from_str(ConnectConfig(port)))) {}

  // One query; all replies once the query is final.
  std::vector<PeerReply> Get(const std::string& key,
                             std::optional<std::string> payload = std::nullopt,
                             zenoh::QueryTarget target = Z_QUERY_TARGET_DEFAULT) {
    std::vector<PeerReply> replies;
    for (auto& reply : qz_peer::QueryAndWait(session_, key, payload ? &*payload : nullptr,
                                             std::chrono::seconds(10), target)) {
      replies.push_back({!reply.is_error, std::move(reply.key), std::move(reply.payload)});
    }
    return replies;
  }

  // Queries until some reply comes: the endpoint's declaration reaches the
  // peer asynchronously. Only for endpoints where a repeat does no harm.
  std::vector<PeerReply> GetUntilAnswered(const std::string& key) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      auto replies = Get(key);
      if (!replies.empty()) return replies;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
  }

  void Put(const std::string& key, const std::string& bytes) {
    session_.put(zenoh::KeyExpr(key), zenoh::Bytes(bytes));
  }

  // Puts until `done` holds: the subscriber's declaration travels asynchronously.
  bool PutUntil(const std::string& key, const std::string& bytes,
                const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 400; ++attempt) {
      Put(key, bytes);
      if (Eventually(done, std::chrono::milliseconds(25))) return true;
    }
    return false;
  }

  // Subscribes on the key; every payload received goes to the inbox.
  void Subscribe(const std::string& key, const std::shared_ptr<Inbox<std::string>>& inbox) {
    subscribers_.push_back(session_.declare_subscriber(
        zenoh::KeyExpr(key),
        [inbox](const zenoh::Sample& sample) { inbox->push(sample.get_payload().as_string()); },
        [] {}));
  }

  zenoh::Session& Session() { return session_; }

 private:
  zenoh::Session session_;
  std::vector<zenoh::Subscriber<void>> subscribers_;
};

}  // namespace session_test
