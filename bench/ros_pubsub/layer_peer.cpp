// The ROS layer's side of the pub/sub benchmark: the same command line, the
// same messages and the same QoS as plain_cyclone.c, on the layer's rclcpp
// API, so the two are measured alike. Topics are ROS names ("/bench").
//
//   qz_bench_layer_peer sub  TOPIC DEPTH COUNT
//   qz_bench_layer_peer pub  TOPIC DEPTH SIZE COUNT
//   qz_bench_layer_peer echo IN OUT
//   qz_bench_layer_peer ping OUT IN SIZE COUNT
//   qz_bench_layer_peer fair PACED_TOPIC COUNT [--local-floods SECONDS] FLOOD_TOPIC...
//                                                           (a reader; see RunFair)
//
// Run it only inside scripts/in-netns (the benchmark driver does).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <rclcpp/rclcpp.hpp>
#include <std_msgs/msg/string.hpp>

#include "FloodMeter.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std_msgs::msg::String;

constexpr std::size_t kSeqDigits = 15;
constexpr std::size_t kMinSize = kSeqDigits + 1;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

rclcpp::QoS MakeQoS(const std::string& depth) {
  rclcpp::QoS qos =
      depth == "all" ? rclcpp::QoS(rclcpp::KeepAll()) : rclcpp::QoS(std::stoul(depth));
  return qos.reliable().durability_volatile();
}

std::string MakeText(std::size_t size) { return std::string(std::max(size, kMinSize), 'x'); }

void StampText(std::string& text, std::uint64_t seq) {
  char digits[kMinSize + 1];
  std::snprintf(digits, sizeof digits, "s%015llu", static_cast<unsigned long long>(seq));
  std::memcpy(text.data(), digits, kMinSize);
}

std::int64_t SeqOf(const std::string& text) {
  if (text.size() < kMinSize || text[0] != 's') return -1;
  std::int64_t seq = 0;
  for (std::size_t i = 1; i <= kSeqDigits; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    seq = seq * 10 + (text[i] - '0');
  }
  return seq;
}

void Ready() {
  std::printf("ready\n");
  std::fflush(stdout);
}

// A KEEP_ALL writer whose history is full refuses after blocking for a
// while; the message is simply offered again.
void PublishUntilTaken(rclcpp::Publisher<String>& publisher, const String& message) {
  while (true) {
    try {
      publisher.publish(message);
      return;
    } catch (const rclcpp::exceptions::RCLError&) {
    }
  }
}

template <typename Count>
void WaitFor(const Count& count) {
  const auto deadline = Clock::now() + 30s;
  while (count() == 0) {
    if (Clock::now() > deadline) throw std::runtime_error("no match");
    std::this_thread::sleep_for(5ms);
  }
}

// Stops when all `count` are in, two seconds after the `last` arrival, or
// after 60 s without any.
void SpinUntilAllOrIdle(rclcpp::Executor& executor, const int& delivered, int count,
                        const std::int64_t& last) {
  const std::int64_t started = NowNs();
  while (delivered < count) {
    const std::int64_t idle = NowNs() - (last == 0 ? started : last);
    if (idle > (last == 0 ? 60'000'000'000 : 2'000'000'000)) break;
    executor.spin_once(100ms);
  }
}

int RunSub(const std::string& topic, const std::string& depth, int count) {
  auto node = std::make_shared<rclcpp::Node>("bench_sub");
  std::vector<bool> seen(static_cast<std::size_t>(count));
  int delivered = 0;
  std::int64_t first = 0, last = 0;
  auto subscription =
      node->create_subscription<String>(topic, MakeQoS(depth), [&](const String& message) {
        const std::int64_t seq = SeqOf(message.data);
        if (seq >= 0 && seq < count && !seen[static_cast<std::size_t>(seq)]) {
          seen[static_cast<std::size_t>(seq)] = true;
          ++delivered;
        }
        last = NowNs();
        if (first == 0) first = last;
      });
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  Ready();
  SpinUntilAllOrIdle(executor, delivered, count, last);
  std::printf("result delivered=%d first_ns=%lld last_ns=%lld\n", delivered,
              static_cast<long long>(first), static_cast<long long>(last));
  return 0;
}

int RunPub(const std::string& topic, const std::string& depth, std::size_t size, int count) {
  auto node = std::make_shared<rclcpp::Node>("bench_pub");
  auto publisher = node->create_publisher<String>(topic, MakeQoS(depth));
  Ready();
  WaitFor([&] { return publisher->get_subscription_count(); });
  std::this_thread::sleep_for(300ms);  // the reader's side of the match settles
  String message;
  message.data = MakeText(size);
  const std::int64_t start = NowNs();
  for (int i = 0; i < count; ++i) {
    StampText(message.data, static_cast<std::uint64_t>(i));
    PublishUntilTaken(*publisher, message);
  }
  const std::int64_t written = NowNs();
  const bool acked = publisher->wait_for_all_acked(10s);
  std::printf("result sent=%d start_ns=%lld written_ns=%lld acked=%d acked_ns=%lld\n", count,
              static_cast<long long>(start), static_cast<long long>(written), acked ? 1 : 0,
              static_cast<long long>(NowNs()));
  return 0;
}

int RunEcho(const std::string& in, const std::string& out) {
  auto node = std::make_shared<rclcpp::Node>("bench_echo");
  auto publisher = node->create_publisher<String>(out, MakeQoS("all"));
  bool quit = false;
  int echoed = 0;
  auto subscription =
      node->create_subscription<String>(in, MakeQoS("all"), [&](const String& message) {
        if (message.data == "quit") {
          quit = true;
          return;
        }
        PublishUntilTaken(*publisher, message);
        ++echoed;
      });
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  Ready();
  while (!quit && rclcpp::ok()) executor.spin_once(100ms);
  std::printf("result echoed=%d\n", echoed);
  return 0;
}

int RunPing(const std::string& out, const std::string& in, std::size_t size, int count) {
  auto node = std::make_shared<rclcpp::Node>("bench_ping");
  auto publisher = node->create_publisher<String>(out, MakeQoS("all"));
  std::int64_t back = -1;
  std::int64_t arrived = 0;
  auto subscription =
      node->create_subscription<String>(in, MakeQoS("all"), [&](const String& message) {
        arrived = NowNs();
        back = SeqOf(message.data);
      });
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  Ready();
  WaitFor([&] { return publisher->get_subscription_count(); });
  WaitFor([&] { return subscription->get_publisher_count(); });
  std::this_thread::sleep_for(300ms);
  String message;
  message.data = MakeText(size);
  std::uint64_t seq = 0;
  // One message in flight; one that is not back within a second is lost.
  const auto round_trip = [&](std::int64_t* rtt) {
    StampText(message.data, seq);
    const std::int64_t sent = NowNs();
    PublishUntilTaken(*publisher, message);
    while (NowNs() - sent < 1000000000) {
      executor.spin_once(100ms);
      if (back == static_cast<std::int64_t>(seq)) {
        *rtt = arrived - sent;
        ++seq;
        return true;
      }
    }
    ++seq;
    return false;
  };
  std::int64_t rtt = 0;
  for (int i = 0; i < 50; ++i) round_trip(&rtt);
  std::vector<std::int64_t> rtts;
  for (int i = 0; i < count; ++i) {
    if (round_trip(&rtt)) rtts.push_back(rtt);
  }
  std::sort(rtts.begin(), rtts.end());
  const std::size_t n = rtts.size();
  const long long p50 = n > 0 ? rtts[(n - 1) / 2] : 0;
  const long long p99 =
      n > 0 ? rtts[static_cast<std::size_t>(static_cast<double>(n - 1) * 0.99)] : 0;
  message.data = "quit";
  PublishUntilTaken(*publisher, message);
  publisher->wait_for_all_acked(2s);
  std::printf("result sent=%d delivered=%zu p50_ns=%lld p99_ns=%lld\n", count, n, p50, p99);
  return 0;
}

// Publishes to `topic` as fast as it can from a thread of this process for
// `seconds`. Local delivery skips the network, so the executor is what
// limits such a flood.
class LocalFlood {
 public:
  LocalFlood(rclcpp::Node& node, const std::string& topic, int seconds)
      : publisher_(node.create_publisher<String>(topic, rclcpp::QoS(10).best_effort())) {
    WaitFor([&] { return publisher_->get_subscription_count(); });
    thread_ = std::thread([this, seconds] {
      String message;
      message.data = MakeText(kMinSize);
      const auto end = Clock::now() + std::chrono::seconds(seconds);
      while (Clock::now() < end) {
        StampText(message.data, static_cast<std::uint64_t>(sent_));
        publisher_->publish(message);
        ++sent_;
      }
    });
  }
  ~LocalFlood() {
    if (thread_.joinable()) thread_.join();
  }
  LocalFlood(const LocalFlood&) = delete;
  LocalFlood& operator=(const LocalFlood&) = delete;

  // Once the flood is over.
  long Sent() {
    if (thread_.joinable()) thread_.join();
    return sent_;
  }

 private:
  rclcpp::Publisher<String>::SharedPtr publisher_;
  std::thread thread_;
  long sent_ = 0;
};

// A flood callback with floods from this process: about what the bridge
// spends relaying a small message, so the callbacks, not the writers, set the
// pace.
constexpr std::int64_t kLocalFloodCallbackNs = 10'000;

// A paced reader (RELIABLE KEEP_LAST 10) beside flooded BEST_EFFORT KEEP_LAST
// 10 readers on one executor, as the bridge holds its channels. With
// `local_seconds` > 0 this process floods them itself for that long, says
// "flooding", and each flood callback takes kLocalFloodCallbackNs. Ends on
// the paced stream as sub does, and once every flood has been idle for a
// second; a flood's rate is over its steady part.
int RunFair(const std::string& paced_topic, int count, int local_seconds,
            const std::vector<std::string>& flood_topics) {
  auto node = std::make_shared<rclcpp::Node>("bench_fair");
  std::vector<bool> seen(static_cast<std::size_t>(count));
  int delivered = 0;
  std::int64_t last = 0;
  auto paced =
      node->create_subscription<String>(paced_topic, MakeQoS("10"), [&](const String& message) {
        const std::int64_t seq = SeqOf(message.data);
        if (seq >= 0 && seq < count && !seen[static_cast<std::size_t>(seq)]) {
          seen[static_cast<std::size_t>(seq)] = true;
          ++delivered;
        }
        last = NowNs();
      });
  std::vector<qz_bench::FloodMeter> meters(flood_topics.size());
  std::vector<rclcpp::Subscription<String>::SharedPtr> floods;
  for (std::size_t i = 0; i < flood_topics.size(); ++i) {
    floods.push_back(
        node->create_subscription<String>(flood_topics[i], rclcpp::QoS(10).best_effort(),
                                          [&meter = meters[i], local_seconds](const String&) {
                                            const std::int64_t now = NowNs();
                                            meter.Arrived(now);
                                            if (local_seconds > 0) {
                                              while (NowNs() - now < kLocalFloodCallbackNs) {
                                              }
                                            }
                                          }));
  }
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  Ready();
  std::vector<std::unique_ptr<LocalFlood>> local_floods;
  if (local_seconds > 0) {
    for (const auto& topic : flood_topics) {
      local_floods.push_back(std::make_unique<LocalFlood>(*node, topic, local_seconds));
    }
    std::printf("flooding\n");
    std::fflush(stdout);
  }
  SpinUntilAllOrIdle(executor, delivered, count, last);
  const auto flooding = [&] {
    return std::any_of(meters.begin(), meters.end(), [](const qz_bench::FloodMeter& meter) {
      return meter.LastNs() != 0 && NowNs() - meter.LastNs() < 1'000'000'000;
    });
  };
  while (flooding()) executor.spin_once(100ms);
  std::printf("result paced_delivered=%d", delivered);
  for (std::size_t i = 0; i < meters.size(); ++i) {
    std::printf(" flood%zu_delivered=%ld flood%zu_msgs_per_s=%.0f", i, meters[i].Delivered(), i,
                meters[i].SteadyRate());
    if (i < local_floods.size()) std::printf(" flood%zu_sent=%ld", i, local_floods[i]->Sent());
  }
  std::printf("\n");
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: qz_bench_layer_peer sub TOPIC DEPTH COUNT | pub TOPIC DEPTH SIZE COUNT | "
               "echo IN OUT |"
               " ping OUT IN SIZE COUNT | fair PACED_TOPIC COUNT [--local-floods SECONDS] "
               "FLOOD_TOPIC...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  rclcpp::init(1, argv);
  int status = 0;
  try {
    if (mode == "sub" && argc == 5) {
      status = RunSub(argv[2], argv[3], std::atoi(argv[4]));
    } else if (mode == "pub" && argc == 6) {
      status = RunPub(argv[2], argv[3], std::stoul(argv[4]), std::atoi(argv[5]));
    } else if (mode == "echo" && argc == 4) {
      status = RunEcho(argv[2], argv[3]);
    } else if (mode == "ping" && argc == 6) {
      status = RunPing(argv[2], argv[3], std::stoul(argv[4]), std::atoi(argv[5]));
    } else if (mode == "fair" && argc >= 4) {
      const bool local = argc >= 6 && std::strcmp(argv[4], "--local-floods") == 0;
      status = RunFair(argv[2], std::atoi(argv[3]), local ? std::atoi(argv[5]) : 0,
                       std::vector<std::string>(argv + (local ? 6 : 4), argv + argc));
    } else {
      status = Usage();
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qz_bench_layer_peer: %s\n", error.what());
    status = 1;
  }
  std::fflush(stdout);
  rclcpp::shutdown();
  return status;
}
