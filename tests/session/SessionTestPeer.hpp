// A second, independent Zenoh session in the test process that plays the
// peer application: it connects to the bridge session over loopback TCP,
// queries its endpoints, puts on and subscribes to data keys.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <zenoh.hxx>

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

template <class T>
class Inbox {
 public:
  void Push(T value) {
    const std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(value));
  }
  std::vector<T> Items() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return items_;
  }
  std::size_t Size() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> items_;
};

class TestPeer {
 public:
  explicit TestPeer(int port)
      : session_(zenoh::Session::open(zenoh::Config::from_str(ConnectConfig(port)))) {}

  // One query; all replies once the query is final.
  std::vector<PeerReply> Get(const std::string& key,
                             std::optional<std::string> payload = std::nullopt,
                             zenoh::QueryTarget target = Z_QUERY_TARGET_DEFAULT) {
    struct State {
      std::mutex mutex;
      std::condition_variable done_cv;
      bool done = false;
      std::vector<PeerReply> replies;
    };
    auto state = std::make_shared<State>();
    auto options = zenoh::Session::GetOptions::create_default();
    if (payload) options.payload = zenoh::Bytes(*payload);
    options.target = target;
    session_.get(
        zenoh::KeyExpr(key), "",
        [state](const zenoh::Reply& reply) {
          PeerReply got;
          got.ok = reply.is_ok();
          if (got.ok) {
            got.key = std::string(reply.get_ok().get_keyexpr().as_string_view());
            got.bytes = reply.get_ok().get_payload().as_string();
          } else {
            got.bytes = reply.get_err().get_payload().as_string();
          }
          const std::lock_guard<std::mutex> lock(state->mutex);
          state->replies.push_back(std::move(got));
        },
        [state] {
          const std::lock_guard<std::mutex> lock(state->mutex);
          state->done = true;
          state->done_cv.notify_all();
        },
        std::move(options));
    std::unique_lock<std::mutex> lock(state->mutex);
    state->done_cv.wait_for(lock, std::chrono::seconds(15), [&] { return state->done; });
    return state->replies;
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
        [inbox](const zenoh::Sample& sample) { inbox->Push(sample.get_payload().as_string()); },
        [] {}));
  }

  zenoh::Session& Session() { return session_; }

 private:
  zenoh::Session session_;
  std::vector<zenoh::Subscriber<void>> subscribers_;
};

}  // namespace session_test
