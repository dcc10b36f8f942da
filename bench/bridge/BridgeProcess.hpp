#pragma once
// The bridge under measurement: its process, and its control endpoints as a
// peer uses them to open and close channels.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PeerLink.hpp"
#include "qz_zenoh_shared/control_messages.pb.h"

extern char** environ;

namespace qz_bench {

using namespace std::chrono_literals;

class BridgeProcess {
 public:
  // `arguments` follow the path on the bridge's command line.
  explicit BridgeProcess(const std::string& path, const std::vector<std::string>& arguments = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int error = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + path + ": " + std::strerror(error));
  }
  ~BridgeProcess() {
    kill(pid_, SIGINT);
    waitpid(pid_, nullptr, 0);
  }
  BridgeProcess(const BridgeProcess&) = delete;
  BridgeProcess& operator=(const BridgeProcess&) = delete;

  // Resident memory in KiB, from /proc.
  long RssKiB() const {
    FILE* status = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
    if (status == nullptr) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
    }
    std::fclose(status);
    return kib;
  }

 private:
  pid_t pid_ = -1;
};

// The bridge takes a moment to listen after it was started.
inline qz_peer::PeerLink ConnectToBridge() {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (true) {
    try {
      return qz_peer::PeerLink("tcp/127.0.0.1:7447");
    } catch (const std::exception&) {
      if (std::chrono::steady_clock::now() >= deadline) throw;
      std::this_thread::sleep_for(200ms);
    }
  }
}

// One std_msgs/String channel of the bridge, closed again when it goes.
class Channel {
 public:
  enum Direction { kZenohToRos, kRosToZenoh };

  // An empty `reliability` leaves the bridge's default.
  Channel(const qz_peer::PeerLink& link, const std::string& prefix, Direction direction,
          const std::string& topic, unsigned depth, const std::string& reliability = "")
      : link_(link), prefix_(prefix), direction_(direction), data_key_(prefix + "/data" + topic) {
    // The publisher and subscriber requests have the same fields.
    qz_zenoh::ControlCreatePublisher request;
    request.set_request_id(1);
    request.set_topic_name(topic);
    request.set_msg_type("std_msgs/msg/String");
    request.mutable_qos()->set_depth(depth);
    if (!reliability.empty()) request.mutable_qos()->set_reliability(reliability);
    id_ = Ask(Endpoint(), request.SerializeAsString());
  }
  ~Channel() {
    // A remove request goes to the endpoint that created the channel; the
    // publisher's and the subscriber's have the same fields.
    qz_zenoh::ControlRemovePublisher request;
    request.set_request_id(2);
    request.set_publisher_id(id_);
    try {
      Ask(Endpoint(), request.SerializeAsString());
    } catch (const std::exception&) {
      // A channel the bridge cannot close only costs the bridge its memory.
    }
  }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  const std::string& DataKey() const { return data_key_; }

 private:
  const char* Endpoint() const { return direction_ == kZenohToRos ? "publisher" : "subscriber"; }

  std::uint32_t Ask(const std::string& endpoint, const std::string& payload) const {
    const auto replies = link_.Query(prefix_ + "/control/" + endpoint, &payload, 5000ms);
    qz_zenoh::ControlResponse response;
    if (replies.empty() || replies[0].is_error || !response.ParseFromString(replies[0].payload) ||
        response.status() != qz_zenoh::CONTROL_STATUS_SUCCESS) {
      throw std::runtime_error("the bridge refused " + endpoint + " for " + data_key_);
    }
    return response.result_id();
  }

  const qz_peer::PeerLink& link_;
  std::string prefix_;
  Direction direction_;
  std::string data_key_;
  std::uint32_t id_ = 0;
};

// "qz/<bridge id>", from the bridge's info endpoint.
inline std::string BridgePrefix(const qz_peer::PeerLink& link) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& reply : link.Query("qz/*/control/info", nullptr, 1000ms)) {
      qz_zenoh::BridgeInfo info;
      if (!reply.is_error && info.ParseFromString(reply.payload)) return "qz/" + info.bridge_id();
    }
  }
  throw std::runtime_error("the bridge did not answer its info query");
}

}  // namespace qz_bench
