#pragma once
// Helpers for tests that run sessions over loopback.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qz_test_support/inbox.hpp"
#include "zenoh.hxx"

namespace qz_test {

inline std::string listen_config(int port, const std::string& mode = "peer") {
  return R"({"mode":")" + mode + R"(","listen":{"endpoints":["tcp/127.0.0.1:)" + std::to_string(port) +
         R"("]},"scouting":{"multicast":{"enabled":false}}})";
}

inline std::string connect_config(int port, const std::string& mode = "client") {
  return R"({"mode":")" + mode + R"(","connect":{"endpoints":["tcp/127.0.0.1:)" + std::to_string(port) +
         R"("]},"scouting":{"multicast":{"enabled":false}}})";
}

inline zenoh::Session open_session(const std::string& config) {
  return zenoh::Session::open(zenoh::Config::from_str(config));
}

/// A queryable on "health/check" that answers "fine": what tests ask to see a session still serves.
inline zenoh::Queryable<void> declare_health_check(zenoh::Session& session) {
  return session.declare_queryable(
      zenoh::KeyExpr("health/check"),
      [](const zenoh::Query& q) { q.reply(zenoh::KeyExpr("health/check"), zenoh::Bytes("fine")); }, [] {});
}

/// Waits (bounded) for a condition that another thread makes true.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

/// Repeats an action until a condition holds: declarations reach the other side
/// asynchronously, so the first put or get may precede them.
inline bool retry_until(const std::function<void()>& action, const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    action();
    if (eventually(done, std::chrono::milliseconds(50))) return true;
  }
  return false;
}

using qz_test_support::Inbox;

struct GotSample {
  std::string key;
  std::string payload;
  zenoh::SampleKind kind;
  std::string encoding;
};

inline GotSample record(const zenoh::Sample& s) {
  return {std::string(s.get_keyexpr().as_string_view()), s.get_payload().as_string(), s.get_kind(),
          s.get_encoding().as_string()};
}

}  // namespace qz_test
