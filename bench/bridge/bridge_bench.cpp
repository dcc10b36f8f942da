// Throughput and latency through the running bridge, next to the same traffic
// sent directly between two Zenoh-layer sessions and between ROS-layer
// endpoints. Starts the bridge binary itself; run it in the loopback-only
// namespace:
//
//   scripts/in-netns build/bench/bridge/qz_bridge_bench --bridge build/src/app/qz_ros2_bridge_jazzy
//
// Latency is one-way (sender and receiver share this process's clock), one
// message in flight at a time; throughput is a back-to-back burst. The direct
// ROS path runs inside this process (one participant), the bridge's ROS hop
// crosses processes, so "over the slower direct path" overstates the cost.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <rclcpp/rclcpp.hpp>

#include "ArrivalLog.hpp"
#include "BenchMessages.hpp"
#include "PeerLink.hpp"
#include "qz_zenoh_shared/control_messages.pb.h"

extern char** environ;

namespace {

using namespace qz_bench;
using namespace std::chrono_literals;

struct Settings {
  std::string bridge;
  int latency_samples = 2000;
  int burst = 10000;
};

struct Result {
  double msgs_per_s = 0;
  double p50_us = 0;
  double p99_us = 0;
  std::size_t lost = 0;
  bool ok = false;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

// Warm-up until the path delivers, then latency, then a burst.
template <class Send>
Result Measure(const Send& send, ArrivalLog& log, const Settings& settings, int burst) {
  Result result;
  std::uint64_t seq = 1;
  const auto warm_deadline = Clock::now() + 20s;
  bool delivered = false;
  while (!delivered && Clock::now() < warm_deadline) {
    send(seq);
    delivered = log.WaitFor(seq, Clock::now() + 100ms, nullptr);
    ++seq;
  }
  if (!delivered) return result;
  std::this_thread::sleep_for(200ms);

  std::vector<double> latencies;
  for (int i = 0; i < settings.latency_samples; ++i, ++seq) {
    const auto sent = Clock::now();
    send(seq);
    Clock::time_point arrived;
    if (log.WaitFor(seq, sent + 1s, &arrived)) {
      latencies.push_back(std::chrono::duration<double, std::micro>(arrived - sent).count());
    } else {
      ++result.lost;
    }
  }
  result.p50_us = Percentile(latencies, 0.50);
  result.p99_us = Percentile(latencies, 0.99);

  log.Clear();
  const std::uint64_t first = 1000000000ull;
  const auto start = Clock::now();
  for (int i = 0; i < burst; ++i) send(first + static_cast<std::uint64_t>(i));
  Clock::time_point last;
  const std::size_t arrived = log.WaitForCount(static_cast<std::size_t>(burst), 1s, &last);
  const double seconds = std::chrono::duration<double>(last - start).count();
  result.msgs_per_s = seconds > 0 ? static_cast<double>(arrived) / seconds : 0;
  result.lost += static_cast<std::size_t>(burst) - arrived;
  result.ok = true;
  return result;
}

rclcpp::QoS BenchQoS() { return rclcpp::QoS(1000).reliable(); }

class Bridge {
 public:
  explicit Bridge(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    const int error = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + path + ": " + std::strerror(error));
  }
  ~Bridge() {
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

 private:
  pid_t pid_ = -1;
};

class BridgeControl {
 public:
  explicit BridgeControl(const qz_peer::PeerLink& link) : link_(link) {
    const auto deadline = Clock::now() + 30s;
    while (prefix_.empty() && Clock::now() < deadline) {
      for (const auto& reply : link_.Query("qz/*/control/info", nullptr, 1000ms)) {
        qz_zenoh::BridgeInfo info;
        if (!reply.is_error && info.ParseFromString(reply.payload)) prefix_ = "qz/" + info.bridge_id();
      }
    }
    if (prefix_.empty()) throw std::runtime_error("the bridge did not answer its info query");
  }

  std::string Create(const std::string& endpoint, const std::string& topic, const std::string& type) {
    qz_zenoh::ControlCreatePublisher request;  // same fields as the subscriber request
    request.set_request_id(1);
    request.set_topic_name(topic);
    request.set_msg_type(type);
    request.mutable_qos()->set_depth(1000);
    const std::string payload = request.SerializeAsString();
    const auto replies = link_.Query(prefix_ + "/control/" + endpoint, &payload, 5000ms);
    qz_zenoh::ControlResponse response;
    if (replies.empty() || replies[0].is_error || !response.ParseFromString(replies[0].payload) ||
        response.status() != qz_zenoh::CONTROL_STATUS_SUCCESS) {
      throw std::runtime_error("the bridge refused " + endpoint + " " + topic);
    }
    return prefix_ + "/data" + topic;
  }

 private:
  const qz_peer::PeerLink& link_;
  std::string prefix_;
};

// The bridge takes a moment to listen after it was started.
qz_peer::PeerLink ConnectToBridge() {
  const auto deadline = Clock::now() + 30s;
  while (true) {
    try {
      return qz_peer::PeerLink("tcp/127.0.0.1:7447");
    } catch (const std::exception&) {
      if (Clock::now() >= deadline) throw;
      std::this_thread::sleep_for(200ms);
    }
  }
}

struct Row {
  std::string message, direction, path;
  Result result;
};

void PrintRow(const Row& row) {
  if (!row.result.ok) {
    std::printf("%-18s %-11s %-13s %12s\n", row.message.c_str(), row.direction.c_str(), row.path.c_str(),
                "no delivery");
    return;
  }
  std::printf("%-18s %-11s %-13s %12.0f %9.1f %9.1f %6zu\n", row.message.c_str(), row.direction.c_str(),
              row.path.c_str(), row.result.msgs_per_s, row.result.p50_us, row.result.p99_us, row.result.lost);
  std::fflush(stdout);
}

template <class Case>
std::vector<Row> RunCase(const Settings& settings, const std::shared_ptr<rclcpp::Node>& node,
                         const qz_peer::PeerLink& peer, BridgeControl& control,
                         const qz_peer::PeerLink& direct_a, const qz_peer::PeerLink& direct_b, int index) {
  const int burst = std::string(Case::kType) == "sensor_msgs/msg/LaserScan" ? settings.burst / 4 : settings.burst;
  std::vector<Row> rows;
  const std::string suffix = std::to_string(index);

  {  // Zenoh -> ROS through the bridge.
    ArrivalLog log;
    const std::string topic = "/bench_z2r_" + suffix;
    const std::string key = control.Create("publisher", topic, Case::kType);
    auto subscription = node->create_subscription<typename Case::Ros>(
        topic, BenchQoS(), [&log](std::shared_ptr<typename Case::Ros> m) { log.Arrived(Case::Seq(*m)); });
    zenoh::Publisher publisher = peer.Session().declare_publisher(zenoh::KeyExpr(key));
    const auto send = [&](std::uint64_t seq) {
      publisher.put(zenoh::Bytes(Case::MakeProto(seq).SerializeAsString()));
    };
    rows.push_back({Case::kName, "Zenoh->ROS", "bridge", Measure(send, log, settings, burst)});
    PrintRow(rows.back());
  }
  {  // ROS -> Zenoh through the bridge.
    ArrivalLog log;
    const std::string topic = "/bench_r2z_" + suffix;
    const std::string key = control.Create("subscriber", topic, Case::kType);
    zenoh::Subscriber<void> subscriber = peer.Session().declare_subscriber(
        zenoh::KeyExpr(key),
        [&log](zenoh::Sample& sample) {
          typename Case::Proto m;
          const std::string bytes = sample.get_payload().as_string();
          if (m.ParseFromString(bytes)) log.Arrived(Case::Seq(m));
        },
        []() {});
    auto publisher = node->create_publisher<typename Case::Ros>(topic, BenchQoS());
    const auto send = [&](std::uint64_t seq) { publisher->publish(Case::MakeRos(seq)); };
    rows.push_back({Case::kName, "ROS->Zenoh", "bridge", Measure(send, log, settings, burst)});
    PrintRow(rows.back());
  }
  {  // Zenoh layer to Zenoh layer, no bridge.
    ArrivalLog log;
    const std::string key = "bench/direct/" + suffix;
    zenoh::Subscriber<void> subscriber = direct_b.Session().declare_subscriber(
        zenoh::KeyExpr(key),
        [&log](zenoh::Sample& sample) {
          typename Case::Proto m;
          const std::string bytes = sample.get_payload().as_string();
          if (m.ParseFromString(bytes)) log.Arrived(Case::Seq(m));
        },
        []() {});
    zenoh::Publisher publisher = direct_a.Session().declare_publisher(zenoh::KeyExpr(key));
    const auto send = [&](std::uint64_t seq) {
      publisher.put(zenoh::Bytes(Case::MakeProto(seq).SerializeAsString()));
    };
    rows.push_back({Case::kName, "-", "direct Zenoh", Measure(send, log, settings, burst)});
    PrintRow(rows.back());
  }
  {  // ROS layer to ROS layer, no bridge.
    ArrivalLog log;
    const std::string topic = "/bench_direct_" + suffix;
    auto subscription = node->create_subscription<typename Case::Ros>(
        topic, BenchQoS(), [&log](std::shared_ptr<typename Case::Ros> m) { log.Arrived(Case::Seq(*m)); });
    auto publisher = node->create_publisher<typename Case::Ros>(topic, BenchQoS());
    const auto send = [&](std::uint64_t seq) { publisher->publish(Case::MakeRos(seq)); };
    rows.push_back({Case::kName, "-", "direct ROS", Measure(send, log, settings, burst)});
    PrintRow(rows.back());
  }
  return rows;
}

void PrintVerdict(const std::vector<Row>& rows) {
  // rows: bridge Z->R, bridge R->Z, direct Zenoh, direct ROS.
  const Result& zenoh = rows[2].result;
  const Result& ros = rows[3].result;
  for (int i = 0; i < 2; ++i) {
    const Result& bridge = rows[static_cast<std::size_t>(i)].result;
    if (!bridge.ok || !zenoh.ok || !ros.ok) continue;
    const double slower_direct = std::min(zenoh.msgs_per_s, ros.msgs_per_s);
    const double slower_p50 = std::max(zenoh.p50_us, ros.p50_us);
    // The bridge path is a Zenoh hop plus a ROS hop; what it adds beyond both
    // hops is its own work (decode, convert, encode, hand-over).
    const double own_p50 = bridge.p50_us - zenoh.p50_us - ros.p50_us;
    std::printf("  %-18s %-11s throughput %5.1f%% of the slower direct path (goal >= 50%%), "
                "p50 +%.1f us over it, +%.1f us over both hops together (goal < 50 us for small "
                "messages)\n",
                rows[0].message.c_str(), rows[static_cast<std::size_t>(i)].direction.c_str(),
                100.0 * bridge.msgs_per_s / slower_direct, bridge.p50_us - slower_p50, own_p50);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--bridge" && i + 1 < argc) settings.bridge = argv[++i];
    else if (arg == "--samples" && i + 1 < argc) settings.latency_samples = std::stoi(argv[++i]);
    else if (arg == "--burst" && i + 1 < argc) settings.burst = std::stoi(argv[++i]);
    else {
      std::cerr << "usage: qz_bridge_bench --bridge PATH [--samples N] [--burst N]\n";
      return 2;
    }
  }
  if (settings.bridge.empty()) {
    std::cerr << "usage: qz_bridge_bench --bridge PATH [--samples N] [--burst N]\n";
    return 2;
  }
  try {
    rclcpp::init(argc, argv);
    auto node = std::make_shared<rclcpp::Node>("qz_bridge_bench");
    std::thread spinner([node] { rclcpp::spin(node); });

    int status = 0;
    try {
      Bridge bridge(settings.bridge);
      const qz_peer::PeerLink peer = ConnectToBridge();
      BridgeControl control(peer);
      auto direct_a = qz_peer::PeerLink::FromConfig(
          R"({"listen":{"endpoints":["tcp/127.0.0.1:7448"]},"scouting":{"multicast":{"enabled":false}}})");
      qz_peer::PeerLink direct_b("tcp/127.0.0.1:7448");

      std::printf("%-18s %-11s %-13s %12s %9s %9s %6s\n", "message", "direction", "path", "msgs/s",
                  "p50 us", "p99 us", "lost");
      std::vector<std::vector<Row>> all;
      all.push_back(RunCase<StringCase>(settings, node, peer, control, direct_a, direct_b, 0));
      all.push_back(RunCase<ImuCase>(settings, node, peer, control, direct_a, direct_b, 1));
      all.push_back(RunCase<LaserScanCase>(settings, node, peer, control, direct_a, direct_b, 2));
      std::printf("\nbridge against direct traffic:\n");
      for (const auto& rows : all) PrintVerdict(rows);
    } catch (const std::exception& error) {
      std::cerr << "qz_bridge_bench: " << error.what() << "\n";
      status = 1;
    }
    rclcpp::shutdown();
    spinner.join();
    return status;
  } catch (const std::exception& error) {
    std::cerr << "qz_bridge_bench: " << error.what() << "\n";
    rclcpp::shutdown();
    return 1;
  }
}
