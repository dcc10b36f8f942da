// qz_ros_probe: a ROS node of the project's ROS layer for the end-to-end
// tests. `echo` prints every message it receives on a topic as one line of
// path=value pairs; `publish` fills a message from path=value arguments and
// publishes it repeatedly. `echo-numbered` and `publish-numbered` do the same
// with numbered std_msgs/String of any size (NumberedText.hpp), printing a
// line about each string instead of the string.
//
//   qz_ros_probe echo TOPIC TYPE [--count N] [--timeout S] [--best-effort] [--transient-local]
//   qz_ros_probe publish TOPIC TYPE [path=value ...] [--count N] [--interval-ms M]
//                [--wait-subscriber] [--best-effort] [--transient-local]
//                [--keep-all] [--wait-acked S]
//   qz_ros_probe echo-numbered TOPIC [--count N] [--timeout S]
//   qz_ros_probe publish-numbered TOPIC SIZE [--count N] [--interval-ms M]
//                [--wait-subscriber] [--warm-up]
//
// `--keep-all` gives the publisher a KEEP_ALL history; `--wait-acked S` waits
// up to S seconds for every reader to acknowledge what was published, then
// prints "acked" or exits with status 6. `--warm-up` publishes warm-up strings
// every 100 ms until a line arrives on standard input, then the numbered
// ones, then waits up to the timeout for a second line (or the input's end);
// echo-numbered counts only numbered strings.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <rclcpp/rclcpp.hpp>

#include "FieldText.hpp"
#include "NumberedText.hpp"

namespace {

struct Args {
  std::string command;
  std::string topic;
  std::string type;
  std::size_t size = 0;  // publish-numbered: bytes per string
  std::map<std::string, std::string> values;
  int count = 1;
  std::chrono::milliseconds timeout{15000};
  std::chrono::milliseconds interval{100};
  bool wait_subscriber = false;
  bool best_effort = false;
  bool transient_local = false;
  bool keep_all = false;
  bool warm_up = false;
  std::chrono::milliseconds wait_acked{-1};
};

rclcpp::QoS ProbeQoS(const Args& args) {
  rclcpp::QoS qos(10);
  if (args.best_effort) qos.best_effort();
  if (args.transient_local) qos.transient_local();
  if (args.keep_all) qos.keep_all();
  return qos;
}

// Spins until the subscription's callback counted `args.count` messages or the timeout passed.
int SpinUntilCounted(const std::shared_ptr<rclcpp::Node>& node, const Args& args,
                     const int& counted) {
  std::cout << "ready" << std::endl;
  const auto deadline = std::chrono::steady_clock::now() + args.timeout;
  while (rclcpp::ok() && counted < args.count && std::chrono::steady_clock::now() < deadline) {
    rclcpp::spin_some(node);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return counted >= args.count ? 0 : 5;
}

template <class RosT>
int Echo(const std::shared_ptr<rclcpp::Node>& node, const Args& args) {
  int received = 0;
  auto subscription = node->create_subscription<RosT>(
      args.topic, ProbeQoS(args), [&received](std::shared_ptr<RosT> message) {
        qz_probe::Printer printer;
        qz_probe::Fields(printer, *message);
        std::cout << (printer.Line().empty() ? "{}" : printer.Line()) << std::endl;
        ++received;
      });
  return SpinUntilCounted(node, args, received);
}

int EchoNumbered(const std::shared_ptr<rclcpp::Node>& node, const Args& args) {
  int numbered = 0;
  auto subscription = node->create_subscription<std_msgs::msg::String>(
      args.topic, ProbeQoS(args),
      [&numbered](const std::shared_ptr<std_msgs::msg::String>& message) {
        const std::string line = qz_numbered::Describe(message->data);
        std::cout << line << std::endl;
        if (line.rfind("numbered ", 0) == 0) ++numbered;
      });
  return SpinUntilCounted(node, args, numbered);
}

// A KEEP_ALL writer whose history is full refuses after blocking for a
// while; the message is offered again until the deadline.
template <class RosT>
void PublishUntilTaken(rclcpp::Publisher<RosT>& publisher, const RosT& message,
                       std::chrono::steady_clock::time_point deadline) {
  while (true) {
    try {
      publisher.publish(message);
      return;
    } catch (const rclcpp::exceptions::RCLError&) {
      if (std::chrono::steady_clock::now() >= deadline) throw;
    }
  }
}

// With --wait-subscriber, false when no subscription matched before the deadline.
template <class RosT>
bool SubscriberMatched(const rclcpp::Publisher<RosT>& publisher, const Args& args,
                       std::chrono::steady_clock::time_point deadline) {
  while (args.wait_subscriber && publisher.get_subscription_count() == 0) {
    if (std::chrono::steady_clock::now() >= deadline || !rclcpp::ok()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Publishes `args.count` messages made by `make(i)`, `args.interval` apart.
template <class RosT, class Make>
int PublishCount(rclcpp::Publisher<RosT>& publisher, const Args& args, const Make& make,
                 std::chrono::steady_clock::time_point deadline) {
  for (int i = 0; i < args.count && rclcpp::ok(); ++i) {
    if (i > 0) std::this_thread::sleep_for(args.interval);
    PublishUntilTaken(publisher, make(i), deadline);
  }
  std::cout << "published " << args.count << std::endl;
  if (args.wait_acked.count() >= 0) {
    if (!publisher.wait_for_all_acked(args.wait_acked)) return 6;
    std::cout << "acked" << std::endl;
  }
  return 0;
}

template <class RosT>
int Publish(const std::shared_ptr<rclcpp::Node>& node, const Args& args) {
  RosT message;
  qz_probe::Filler filler(args.values);
  qz_probe::Fields(filler, message);
  filler.CheckAllUsed();
  auto publisher = node->create_publisher<RosT>(args.topic, ProbeQoS(args));
  const auto deadline = std::chrono::steady_clock::now() + args.timeout;
  if (!SubscriberMatched(*publisher, args, deadline)) return 5;
  std::cout << "publishing" << std::endl;
  return PublishCount(
      *publisher, args, [&message](int) -> const RosT& { return message; }, deadline);
}

int PublishNumbered(const std::shared_ptr<rclcpp::Node>& node, const Args& args) {
  using std_msgs::msg::String;
  auto publisher = node->create_publisher<String>(args.topic, ProbeQoS(args));
  const auto deadline = std::chrono::steady_clock::now() + args.timeout;
  if (!SubscriberMatched(*publisher, args, deadline)) return 5;
  std::cout << "publishing" << std::endl;
  qz_numbered::InputSignals signals;
  if (args.warm_up) {
    String warm_up;
    warm_up.data = qz_numbered::kWarmUp;
    while (!signals.Received(1, qz_numbered::kWarmUpInterval)) {
      if (std::chrono::steady_clock::now() >= deadline || !rclcpp::ok()) return 5;
      PublishUntilTaken(*publisher, warm_up, deadline);
    }
  }
  String message;
  const auto make = [&](int i) -> const String& {
    message.data = qz_numbered::Make(static_cast<std::uint64_t>(i), args.size);
    return message;
  };
  const int status = PublishCount(*publisher, args, make, deadline);
  if (status == 0 && args.warm_up && !signals.Received(2, args.timeout)) return 5;
  return status;
}

using Runner = std::function<int(const std::shared_ptr<rclcpp::Node>&, const Args&)>;

template <class RosT>
Runner For(const std::string& command) {
  return command == "echo" ? Runner(Echo<RosT>) : Runner(Publish<RosT>);
}

Runner Find(const std::string& type, const std::string& command) {
  using namespace std_msgs::msg;
  const std::map<std::string, Runner> runners = {
      {"sensor_msgs/msg/BatteryState", For<sensor_msgs::msg::BatteryState>(command)},
      {"sensor_msgs/msg/Imu", For<sensor_msgs::msg::Imu>(command)},
      {"sensor_msgs/msg/JointState", For<sensor_msgs::msg::JointState>(command)},
      {"sensor_msgs/msg/LaserScan", For<sensor_msgs::msg::LaserScan>(command)},
      {"sensor_msgs/msg/Range", For<sensor_msgs::msg::Range>(command)},
      {"sensor_msgs/msg/Temperature", For<sensor_msgs::msg::Temperature>(command)},
      {"geometry_msgs/msg/Point", For<geometry_msgs::msg::Point>(command)},
      {"geometry_msgs/msg/Pose", For<geometry_msgs::msg::Pose>(command)},
      {"geometry_msgs/msg/PoseStamped", For<geometry_msgs::msg::PoseStamped>(command)},
      {"geometry_msgs/msg/Quaternion", For<geometry_msgs::msg::Quaternion>(command)},
      {"geometry_msgs/msg/TransformStamped", For<geometry_msgs::msg::TransformStamped>(command)},
      {"geometry_msgs/msg/Twist", For<geometry_msgs::msg::Twist>(command)},
      {"geometry_msgs/msg/TwistStamped", For<geometry_msgs::msg::TwistStamped>(command)},
      {"geometry_msgs/msg/Vector3", For<geometry_msgs::msg::Vector3>(command)},
      {"geometry_msgs/msg/Wrench", For<geometry_msgs::msg::Wrench>(command)},
      {"geometry_msgs/msg/WrenchStamped", For<geometry_msgs::msg::WrenchStamped>(command)},
      {"nav_msgs/msg/Odometry", For<nav_msgs::msg::Odometry>(command)},
      {"std_msgs/msg/Bool", For<Bool>(command)},
      {"std_msgs/msg/Empty", For<Empty>(command)},
      {"std_msgs/msg/Float32", For<Float32>(command)},
      {"std_msgs/msg/Float64", For<Float64>(command)},
      {"std_msgs/msg/Int32", For<Int32>(command)},
      {"std_msgs/msg/Int64", For<Int64>(command)},
      {"std_msgs/msg/String", For<String>(command)},
      {"std_msgs/msg/UInt8", For<UInt8>(command)},
      {"std_msgs/msg/UInt32", For<UInt32>(command)},
      {"trajectory_msgs/msg/JointTrajectoryPoint",
       For<trajectory_msgs::msg::JointTrajectoryPoint>(command)},
  };
  const auto found = runners.find(type);
  if (found == runners.end()) throw std::invalid_argument("unknown type " + type);
  return found->second;
}

Args ParseArgs(int argc, char** argv) {
  Args args;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--count") {
      args.count = std::stoi(next());
    } else if (arg == "--timeout") {
      args.timeout = std::chrono::milliseconds(static_cast<long long>(std::stod(next()) * 1000));
    } else if (arg == "--interval-ms") {
      args.interval = std::chrono::milliseconds(std::stoi(next()));
    } else if (arg == "--wait-subscriber") {
      args.wait_subscriber = true;
    } else if (arg == "--best-effort") {
      args.best_effort = true;
    } else if (arg == "--transient-local") {
      args.transient_local = true;
    } else if (arg == "--warm-up") {
      args.warm_up = true;
    } else if (arg == "--keep-all") {
      args.keep_all = true;
    } else if (arg == "--wait-acked") {
      args.wait_acked = std::chrono::milliseconds(static_cast<long long>(std::stod(next()) * 1000));
    } else if (arg == "--ros-args") {
      break;
    } else if (words.size() >= 3 && arg.find('=') != std::string::npos) {
      args.values[arg.substr(0, arg.find('='))] = arg.substr(arg.find('=') + 1);
    } else {
      words.push_back(arg);
    }
  }
  const bool numbered_echo = words.size() == 2 && words[0] == "echo-numbered";
  const bool numbered_publish = words.size() == 3 && words[0] == "publish-numbered";
  if (numbered_echo || numbered_publish) {
    args.command = words[0];
    args.topic = words[1];
    args.type = "std_msgs/msg/String";
    if (numbered_publish) args.size = std::stoul(words[2]);
    return args;
  }
  if (words.size() != 3 || (words[0] != "echo" && words[0] != "publish")) {
    throw std::invalid_argument(
        "usage: qz_ros_probe echo|publish TOPIC TYPE [path=value ...] [options], "
        "echo-numbered TOPIC [options] or publish-numbered TOPIC SIZE [options]");
  }
  args.command = words[0];
  args.topic = words[1];
  args.type = words[2];
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Args args = ParseArgs(argc, argv);
    const Runner run = args.command == "echo-numbered"      ? Runner(EchoNumbered)
                       : args.command == "publish-numbered" ? Runner(PublishNumbered)
                                                            : Find(args.type, args.command);
    rclcpp::init(argc, argv);
    auto node = std::make_shared<rclcpp::Node>("qz_probe");
    const int status = run(node, args);
    node.reset();
    rclcpp::shutdown();
    return status;
  } catch (const std::exception& error) {
    std::cerr << "qz_ros_probe: " << error.what() << std::endl;
    return 2;
  }
}
