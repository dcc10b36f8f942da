// What channels cost the bridge, next to plain Cyclone DDS keeping the same
// DDS entities the same way (bench/plain_cyclone, no project code: one
// participant, one publisher, one subscriber):
//
// - how many channels the bridge holds at once, what it answers beyond that,
//   and whether creates succeed again once 100 channels are removed;
// - the resident memory of N publishers plus N subscribers on one topic, where
//   every writer matches every reader, so it grows with N^2;
// - what every channel created and removed leaves behind.
//
//   build/bench/bridge/qz_bench_channel_memory [--scale F] [--bridge PATH]
//
// Memory is each process's resident set (VmRSS), taken once it has stopped
// moving, in one run; counts stand beside every figure. --scale divides the
// fan-out and churn counts (the ceiling is what it is). The binary re-enters
// itself through scripts/in-netns, so DDS traffic stays on loopback.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BridgeProcess.hpp"
#include "LoopbackNamespace.hpp"
#include "PeerLink.hpp"
#include "PeerProcess.hpp"
#include "qz_zenoh_shared/control_messages.pb.h"

namespace {

using namespace qz_bench;
using Clock = std::chrono::steady_clock;

constexpr int kCeilingCap = 20000;  // above the 16,383 children Cyclone's handles count
constexpr int kReleased = 100;
constexpr int kChurnBatch = 500;
constexpr int kFanouts[] = {100, 250, 500, 1000};
constexpr int kChurnCount = 50000;

struct Settings {
  std::string bridge = QZ_BRIDGE;
  double scale = 1;
  int Scaled(int count) const { return std::max(1, static_cast<int>(count / scale)); }
};

enum class Direction { kPublisher, kSubscriber };

// The bridge at rest: one per case, so each starts from the same memory.
class Bridge {
 public:
  explicit Bridge(const std::string& path)
      : process_(path, {"--ros-args", "--log-level", "warn"}),
        link_(ConnectToBridge()),
        prefix_(BridgePrefix(link_)) {}

  // The reply to a create; the status names a missing or unreadable reply.
  qz_zenoh::ControlResponse Create(Direction direction, const std::string& topic) const {
    qz_zenoh::ControlCreatePublisher request;  // the subscriber request has the same fields
    request.set_request_id(1);
    request.set_topic_name(topic);
    request.set_msg_type("std_msgs/msg/String");
    return Ask(direction, request.SerializeAsString());
  }

  bool Remove(Direction direction, std::uint32_t id) const {
    qz_zenoh::ControlRemovePublisher request;  // the subscriber request has the same fields
    request.set_request_id(2);
    request.set_publisher_id(id);
    return Ask(direction, request.SerializeAsString()).status() == qz_zenoh::CONTROL_STATUS_SUCCESS;
  }

  // Resident KiB once it held still for `quiet` (discovery and matching settle).
  long SettledRssKiB(std::chrono::seconds quiet = std::chrono::seconds(3)) const {
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    long last = process_.RssKiB();
    auto still_since = Clock::now();
    while (Clock::now() < deadline && Clock::now() - still_since < quiet) {
      std::this_thread::sleep_for(250ms);
      const long now = process_.RssKiB();
      if (std::labs(now - last) > 64) {
        last = now;
        still_since = Clock::now();
      }
    }
    return process_.RssKiB();
  }

 private:
  qz_zenoh::ControlResponse Ask(Direction direction, const std::string& payload) const {
    const char* endpoint = direction == Direction::kPublisher ? "publisher" : "subscriber";
    const auto replies = link_.Query(prefix_ + "/control/" + endpoint, &payload, 20000ms);
    qz_zenoh::ControlResponse response;
    if (replies.empty() || replies[0].is_error || !response.ParseFromString(replies[0].payload)) {
      response.set_status(qz_zenoh::CONTROL_STATUS_INTERNAL_ERROR);
      response.set_error_message(replies.empty() ? "no reply" : "unreadable reply");
    }
    return response;
  }

  BridgeProcess process_;
  qz_peer::PeerLink link_;
  std::string prefix_;
};

std::map<std::string, double> Plain(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{QZ_PLAIN_CYCLONE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return PeerProcess(argv).Result();
}

double MiB(double kib) { return kib / 1024; }
double Ratio(double value, double baseline) { return baseline > 0 ? value / baseline : 0; }

struct CeilingCase {
  const char* name;
  Direction direction;
  bool own_topics;
  const char* plain_kind;
};

constexpr CeilingCase kCeilings[] = {
    {"publishers, own topics", Direction::kPublisher, true, "topics"},
    {"publishers, one topic", Direction::kPublisher, false, "writers"},
    {"subscribers, one topic", Direction::kSubscriber, false, "readers"},
};

class Bench {
 public:
  explicit Bench(Settings settings) : settings_(std::move(settings)) {}

  void Run() const {
    Ceilings();
    Fanouts();
    Churn();
  }

 private:
  void Ceilings() const {
    std::printf("\nChannels held at once (std_msgs/String, RELIABLE KEEP_LAST 10)\n\n");
    std::printf("| case | bridge | plain Cyclone | creates after removing %d: bridge | plain |\n",
                kReleased);
    std::printf("|---|---:|---:|---:|---:|\n");
    std::vector<std::string> refusals;
    for (const auto& ceiling : kCeilings) {
      const Bridge bridge(settings_.bridge);
      std::vector<std::uint32_t> ids;
      std::string refusal = "none";
      for (int i = 0; i < kCeilingCap; ++i) {
        const auto reply = bridge.Create(
            ceiling.direction, ceiling.own_topics ? "/own_" + std::to_string(i) : "/shared");
        if (reply.status() != qz_zenoh::CONTROL_STATUS_SUCCESS) {
          refusal =
              qz_zenoh::ControlStatus_Name(reply.status()) + " \"" + reply.error_message() + "\"";
          break;
        }
        ids.push_back(reply.result_id());
      }
      const std::size_t held = ids.size();
      const int released = static_cast<int>(std::min<std::size_t>(kReleased, held));
      for (int i = 0; i < released; ++i) {
        bridge.Remove(ceiling.direction, ids.back());
        ids.pop_back();
      }
      int again = 0;
      for (int i = 0; i < released; ++i) {
        const auto reply = bridge.Create(
            ceiling.direction, ceiling.own_topics ? "/again_" + std::to_string(i) : "/shared");
        again += reply.status() == qz_zenoh::CONTROL_STATUS_SUCCESS;
      }
      auto plain = Plain({"hold", ceiling.plain_kind, std::to_string(kCeilingCap)});
      std::printf("| %s | %zu | %.0f | %d/%d | %.0f/%.0f |\n", ceiling.name, held, plain["held"],
                  again, released, plain["again"], plain["tries"]);
      std::fflush(stdout);
      refusals.push_back(std::string(ceiling.name) + ": " + refusal);
    }
    std::printf("\nThe bridge's first refusal:\n");
    for (const auto& refusal : refusals) std::printf("- %s\n", refusal.c_str());
  }

  void Fanouts() const {
    std::printf("\nN publishers + N subscribers on one topic: resident growth\n\n");
    std::printf("| N | channels created | bridge MiB | plain Cyclone MiB | bridge/plain |\n");
    std::printf("|---:|---:|---:|---:|---:|\n");
    for (const int unscaled : kFanouts) {
      const int n = settings_.Scaled(unscaled);
      long created = 0;
      double growth = 0;
      {
        const Bridge bridge(settings_.bridge);
        const long before = bridge.SettledRssKiB();
        for (int i = 0; i < n; ++i) {
          for (const auto direction : {Direction::kPublisher, Direction::kSubscriber}) {
            created +=
                bridge.Create(direction, "/fanout").status() == qz_zenoh::CONTROL_STATUS_SUCCESS;
          }
        }
        growth = MiB(static_cast<double>(bridge.SettledRssKiB() - before));
      }
      auto plain = Plain({"fanout", std::to_string(n)});
      const double plain_growth = MiB(plain["after_kib"] - plain["before_kib"]);
      std::printf("| %d | %ld/%d (plain %.0f/%d) | %.1f | %.1f | %.2f |\n", n, created, 2 * n,
                  plain["created"], 2 * n, growth, plain_growth, Ratio(growth, plain_growth));
      std::fflush(stdout);
    }
  }

  void Churn() const {
    const int count = settings_.Scaled(kChurnCount);
    std::printf("\nChannels created and removed on one topic, %d at a time: resident growth\n\n",
                kChurnBatch);
    std::printf("| channels | created | bridge B each | plain Cyclone B each | bridge/plain |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    const struct {
      const char* name;
      Direction direction;
      const char* plain_kind;
    } kinds[] = {{"publishers", Direction::kPublisher, "writers"},
                 {"subscribers", Direction::kSubscriber, "readers"}};
    for (const auto& kind : kinds) {
      long created = 0;
      double per_channel = 0;
      {
        const Bridge bridge(settings_.bridge);
        // The allocator's pools fill before the baseline is taken, as plain_cyclone's do.
        CreateAndRemove(bridge, kind.direction, 1000);
        const long before = bridge.SettledRssKiB();
        created = CreateAndRemove(bridge, kind.direction, count);
        const long after = bridge.SettledRssKiB();
        per_channel = created > 0 ? static_cast<double>(after - before) * 1024 / created : 0;
      }
      auto plain = Plain({"churn", kind.plain_kind, std::to_string(count)});
      const double plain_each = plain["created"] > 0 ? (plain["after_kib"] - plain["before_kib"]) *
                                                           1024 / plain["created"]
                                                     : 0;
      std::printf("| %s | %ld/%d (plain %.0f/%d) | %.0f | %.0f | %.2f |\n", kind.name, created,
                  count, plain["created"], count, per_channel, plain_each,
                  Ratio(per_channel, plain_each));
      std::fflush(stdout);
    }
  }

  // Creates `count` channels on one topic and removes them, kChurnBatch at a
  // time; returns how many were created.
  static long CreateAndRemove(const Bridge& bridge, Direction direction, int count) {
    long created = 0;
    for (int done = 0; done < count; done += kChurnBatch) {
      std::vector<std::uint32_t> ids;
      for (int i = done; i < std::min(count, done + kChurnBatch); ++i) {
        const auto reply = bridge.Create(direction, "/churn");
        if (reply.status() == qz_zenoh::CONTROL_STATUS_SUCCESS) ids.push_back(reply.result_id());
      }
      for (const auto id : ids) bridge.Remove(direction, id);
      created += static_cast<long>(ids.size());
    }
    return created;
  }

  Settings settings_;
};

int Usage() {
  std::fprintf(stderr, "usage: qz_bench_channel_memory [--scale F] [--bridge PATH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (!EnterLoopbackNamespace(QZ_IN_NETNS_SCRIPT, argc, argv)) return 1;
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      settings.scale = std::max(1.0, std::atof(argv[++i]));
    } else if (std::strcmp(argv[i], "--bridge") == 0 && i + 1 < argc) {
      settings.bridge = argv[++i];
    } else {
      return Usage();
    }
  }
  try {
    Bench(settings).Run();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qz_bench_channel_memory: %s\n", error.what());
    return 1;
  }
}
