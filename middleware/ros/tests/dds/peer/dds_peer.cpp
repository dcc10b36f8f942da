// A ROS program on our client layer for tests in another process:
//
//   qz_dds_peer pub <type> <topic> [options]   publishes messages 0..count-1
//   qz_dds_peer sub <type> <topic> [options]   prints each received message
//
// types: string (std_msgs/String "msg <i>"), int32 (std_msgs/Int32 <i>),
// twist (geometry_msgs/Twist, linear.x = <i>). Options: --count N,
// --expect N, --depth D, --best-effort, --transient-local, --wait-match
// (publish once a subscription matched), --linger-ms M (stay after
// publishing), --timeout-ms T (give up), --node NAME, --only I (a subscriber
// prints and counts only messages with index I).
// A subscriber prints one line per message ("<i>") and exits 0 once it has
// --expect messages, 1 on timeout. A publisher prints "published" when done.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "geometry_msgs/msg/twist.hpp"
#include "rclcpp/rclcpp.hpp"
#include "std_msgs/msg/int32.hpp"
#include "std_msgs/msg/string.hpp"

namespace
{

using namespace std::chrono_literals;

struct Options
{
  std::string mode;
  std::string type;
  std::string topic;
  std::string node = "qz_dds_peer";
  int count = 10;
  int expect = 10;
  std::size_t depth = 10;
  bool best_effort = false;
  bool transient_local = false;
  bool wait_match = false;
  int linger_ms = 0;
  int timeout_ms = 15000;
  int only = -1;
};

Options parse(int argc, char ** argv)
{
  if (argc < 4) {
    std::cerr << "usage: qz_dds_peer pub|sub <string|int32|twist> <topic> [options]\n";
    std::exit(2);
  }
  Options options;
  options.mode = argv[1];
  options.type = argv[2];
  options.topic = argv[3];
  for (int i = 4; i < argc; ++i) {
    const std::string flag = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "missing value for " << flag << "\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (flag == "--count") {
      options.count = std::stoi(value());
    } else if (flag == "--expect") {
      options.expect = std::stoi(value());
    } else if (flag == "--depth") {
      options.depth = static_cast<std::size_t>(std::stoul(value()));
    } else if (flag == "--best-effort") {
      options.best_effort = true;
    } else if (flag == "--transient-local") {
      options.transient_local = true;
    } else if (flag == "--wait-match") {
      options.wait_match = true;
    } else if (flag == "--linger-ms") {
      options.linger_ms = std::stoi(value());
    } else if (flag == "--timeout-ms") {
      options.timeout_ms = std::stoi(value());
    } else if (flag == "--only") {
      options.only = std::stoi(value());
    } else if (flag == "--node") {
      options.node = value();
    } else {
      std::cerr << "unknown option " << flag << "\n";
      std::exit(2);
    }
  }
  return options;
}

rclcpp::QoS qos_of(const Options & options)
{
  rclcpp::QoS qos(options.depth);
  if (options.best_effort) {
    qos.best_effort();
  }
  if (options.transient_local) {
    qos.transient_local();
  }
  return qos;
}

// The message with index `i`, and the index a received message carries.
template <typename T>
T make(int i);
template <typename T>
int index_of(const T & message);

template <>
std_msgs::msg::String make(int i)
{
  std_msgs::msg::String message;
  message.data = "msg " + std::to_string(i);
  return message;
}
template <>
int index_of(const std_msgs::msg::String & message)
{
  return message.data.rfind("msg ", 0) == 0 ? std::stoi(message.data.substr(4)) : -1;
}
template <>
std_msgs::msg::Int32 make(int i)
{
  std_msgs::msg::Int32 message;
  message.data = i;
  return message;
}
template <>
int index_of(const std_msgs::msg::Int32 & message)
{
  return message.data;
}
template <>
geometry_msgs::msg::Twist make(int i)
{
  geometry_msgs::msg::Twist message;
  message.linear.x = i;
  message.angular.z = -i;
  return message;
}
template <>
int index_of(const geometry_msgs::msg::Twist & message)
{
  return message.angular.z == -message.linear.x ? static_cast<int>(message.linear.x) : -1;
}

template <typename T>
int publish(const rclcpp::Node::SharedPtr & node, const Options & options)
{
  auto publisher = node->create_publisher<T>(options.topic, qos_of(options));
  if (options.wait_match) {
    const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
    while (publisher->get_subscription_count() == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        std::cerr << "no subscription matched\n";
        return 1;
      }
      std::this_thread::sleep_for(10ms);
    }
    // Our match says nothing of the reader's: it learns of this writer on its
    // own, and a volatile or best-effort reader gets only what is written
    // after that.
    std::this_thread::sleep_for(1s);
  }
  for (int i = 0; i < options.count; ++i) {
    publisher->publish(make<T>(i));
  }
  // A reader that matched us later than we matched it gets its repairs only
  // while we are still here.
  publisher->wait_for_all_acked(std::chrono::milliseconds(options.timeout_ms));
  std::cout << "published" << std::endl;
  std::this_thread::sleep_for(std::chrono::milliseconds(options.linger_ms));
  return 0;
}

template <typename T>
int subscribe(const rclcpp::Node::SharedPtr & node, const Options & options)
{
  int received = 0;
  auto subscription = node->create_subscription<T>(
    options.topic, qos_of(options), [&received, &options](const T & message) {
      const int index = index_of(message);
      if (options.only >= 0 && index != options.only) {
        return;
      }
      std::cout << index << std::endl;
      ++received;
    });
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  const auto deadline =
    std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
  while (received < options.expect && rclcpp::ok() && std::chrono::steady_clock::now() < deadline) {
    executor.spin_once(50ms);
  }
  return received >= options.expect ? 0 : 1;
}

template <typename T>
int run(const rclcpp::Node::SharedPtr & node, const Options & options)
{
  return options.mode == "pub" ? publish<T>(node, options) : subscribe<T>(node, options);
}

}  // namespace

int main(int argc, char ** argv)
{
  const Options options = parse(argc, argv);
  rclcpp::init(1, argv);
  auto node = std::make_shared<rclcpp::Node>(options.node);
  int status = 2;
  if (options.type == "string") {
    status = run<std_msgs::msg::String>(node, options);
  } else if (options.type == "int32") {
    status = run<std_msgs::msg::Int32>(node, options);
  } else if (options.type == "twist") {
    status = run<geometry_msgs::msg::Twist>(node, options);
  } else {
    std::cerr << "unknown type " << options.type << "\n";
  }
  node.reset();
  rclcpp::shutdown();
  return status;
}
