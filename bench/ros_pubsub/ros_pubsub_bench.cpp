// Latency from publish() in one process to the subscription callback in
// another (p50/p99/max, steady clock, which both processes share), and the
// rate at which a reliable stream of small messages arrives.
//
//   qz_bench_ros_pubsub              runs every case and prints a table
//   qz_bench_ros_pubsub --publisher <case> <count>   (the second process)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "rclcpp/rclcpp.hpp"
#include "std_msgs/msg/int64.hpp"
#include "std_msgs/msg/string.hpp"

#include "../../middleware/ros/tests/dds/child_process.hpp"

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::int64_t now_ns()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

constexpr std::size_t kStringSize = 1024;
constexpr std::int64_t kEnd = -1;

// Latency cases publish at 1 kHz; the rate cases as fast as publish() returns:
// "rate" reliable keep-all (the writer waits for acknowledgements when its
// history is full), "rate_be" best effort (what the receiver keeps up with).
rclcpp::QoS qos_for(const std::string & which)
{
  if (which == "rate") {
    return rclcpp::QoS(rclcpp::KeepAll()).reliable();
  }
  if (which == "rate_be") {
    return rclcpp::QoS(1000).best_effort();
  }
  return rclcpp::QoS(100).reliable();
}

bool is_rate(const std::string & which)
{
  return which.rfind("rate", 0) == 0;
}

// A reliable keep-all writer whose history is full refuses after blocking
// for a while; the benchmark then simply offers the message again.
template<typename Publisher, typename Message>
void publish_until_taken(const Publisher & publisher, const Message & message)
{
  while (true) {
    try {
      publisher->publish(message);
      return;
    } catch (const rclcpp::exceptions::RCLError &) {
    }
  }
}

template<typename Publisher>
bool wait_for_subscriber(const Publisher & publisher)
{
  const auto deadline = Clock::now() + 15s;
  while (publisher->get_subscription_count() == 0) {
    if (Clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(5ms);
  }
  // Let the reader's side of the match settle before measuring.
  std::this_thread::sleep_for(200ms);
  return true;
}

int run_publisher(const std::string & which, int count)
{
  auto node = std::make_shared<rclcpp::Node>("bench_publisher");
  if (which == "string") {
    auto publisher = node->create_publisher<std_msgs::msg::String>("bench_string", qos_for(which));
    if (!wait_for_subscriber(publisher)) {
      return 1;
    }
    std_msgs::msg::String message;
    for (int i = 0; i <= count; ++i) {
      message.data = i == count ? std::to_string(kEnd) : std::to_string(now_ns());
      message.data.resize(kStringSize, ' ');
      publisher->publish(message);
      std::this_thread::sleep_for(1ms);
    }
    publisher->wait_for_all_acked(60s);
  } else {
    auto publisher = node->create_publisher<std_msgs::msg::Int64>("bench_" + which, qos_for(which));
    if (!wait_for_subscriber(publisher)) {
      return 1;
    }
    std_msgs::msg::Int64 message;
    for (int i = 0; i < count; ++i) {
      message.data = is_rate(which) ? i : now_ns();
      publish_until_taken(publisher, message);
      if (!is_rate(which)) {
        std::this_thread::sleep_for(1ms);
      }
    }
    message.data = kEnd;
    publish_until_taken(publisher, message);
    publisher->wait_for_all_acked(60s);
  }
  std::this_thread::sleep_for(200ms);
  return 0;
}

struct Received
{
  std::vector<std::int64_t> values;
  std::vector<std::int64_t> arrival_ns;
  bool ended = false;
};

// Subscribes, starts the publisher process and spins until it signals the end.
template<typename MessageT>
Received receive(const std::string & self, const std::string & which, int count, const std::string & topic)
{
  auto node = std::make_shared<rclcpp::Node>("bench_subscriber");
  Received received;
  received.values.reserve(static_cast<std::size_t>(count));
  received.arrival_ns.reserve(static_cast<std::size_t>(count));
  auto subscription = node->create_subscription<MessageT>(topic, qos_for(which), [&](const MessageT & message) {
    const std::int64_t arrival = now_ns();
    std::int64_t value;
    if constexpr (std::is_same_v<MessageT, std_msgs::msg::String>) {
      value = std::stoll(message.data);
    } else {
      value = message.data;
    }
    if (value == kEnd) {
      received.ended = true;
      return;
    }
    received.values.push_back(value);
    received.arrival_ns.push_back(arrival);
  });
  qz_test::ChildProcess publisher({self, "--publisher", which, std::to_string(count)});
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  // Ends with the end marker; a best-effort stream also ends after 3 s
  // without a message (its end marker can be lost). Reliable streams wait:
  // lost datagrams come back only with the writer's next heartbeat.
  const auto deadline = Clock::now() + 120s;
  std::size_t seen = 0;
  auto last_progress = Clock::now();
  while (!received.ended && Clock::now() < deadline) {
    executor.spin_once(100ms);
    if (received.values.size() != seen) {
      seen = received.values.size();
      last_progress = Clock::now();
    } else if (which == "rate_be" && seen > 0 && Clock::now() - last_progress > 3s) {
      break;
    }
  }
  publisher.wait();
  return received;
}

double percentile(std::vector<double> sorted, double p)
{
  if (sorted.empty()) {
    return 0.0;
  }
  const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
  return sorted[index];
}

void print_latency(const char * label, const Received & received)
{
  std::vector<double> latencies_us;
  for (std::size_t i = 0; i < received.values.size(); ++i) {
    latencies_us.push_back(static_cast<double>(received.arrival_ns[i] - received.values[i]) / 1000.0);
  }
  std::sort(latencies_us.begin(), latencies_us.end());
  std::printf("%-34s %9zu %10.1f %10.1f %10.1f\n", label, latencies_us.size(), percentile(latencies_us, 0.5),
              percentile(latencies_us, 0.99), latencies_us.empty() ? 0.0 : latencies_us.back());
}

void print_rate(const char * label, const Received & received, int sent)
{
  double rate = 0.0;
  if (received.arrival_ns.size() > 1) {
    const double seconds =
      static_cast<double>(received.arrival_ns.back() - received.arrival_ns.front()) / 1e9;
    rate = static_cast<double>(received.arrival_ns.size() - 1) / seconds;
  }
  std::printf("%-34s %9zu %12.0f %9.2f%%\n", label, received.values.size(), rate,
              100.0 * (1.0 - static_cast<double>(received.values.size()) / sent));
}

}  // namespace

int main(int argc, char ** argv)
{
  // DDS must not leave loopback: re-run inside the loopback-only namespace.
  if (std::getenv("QZ_IN_NETNS") == nullptr) {
    std::vector<char *> args{const_cast<char *>(QZ_IN_NETNS_SCRIPT)};
    for (int i = 0; i < argc; ++i) {
      args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    execv(QZ_IN_NETNS_SCRIPT, args.data());
    std::perror("could not enter the loopback namespace");
    return 1;
  }
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) < 0) {
    std::perror("readlink");
    return 1;
  }
  rclcpp::init(1, argv);
  int status = 0;
  if (argc == 4 && std::strcmp(argv[1], "--publisher") == 0) {
    status = run_publisher(argv[2], std::atoi(argv[3]));
  } else {
    constexpr int kLatencyCount = 2000;
    constexpr int kRateCount = 50000;
    constexpr int kReliableRateCount = 10000;
    std::printf("%-34s %9s %10s %10s %10s\n", "latency, publish to callback", "messages", "p50 us", "p99 us",
                "max us");
    print_latency("std_msgs/Int64, 1 kHz",
                  receive<std_msgs::msg::Int64>(self, "latency", kLatencyCount, "bench_latency"));
    print_latency("std_msgs/String 1 KiB, 1 kHz",
                  receive<std_msgs::msg::String>(self, "string", kLatencyCount, "bench_string"));
    std::printf("\n%-34s %9s %12s %10s\n", "rate, std_msgs/Int64 back to back", "messages", "msgs/s", "lost");
    print_rate("reliable, keep all",
               receive<std_msgs::msg::Int64>(self, "rate", kReliableRateCount, "bench_rate"), kReliableRateCount);
    print_rate("best effort, keep last 1000",
               receive<std_msgs::msg::Int64>(self, "rate_be", kRateCount, "bench_rate_be"), kRateCount);
  }
  rclcpp::shutdown();
  return status;
}
