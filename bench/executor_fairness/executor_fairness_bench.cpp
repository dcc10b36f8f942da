// The executor's fairness: a paced channel (RELIABLE KEEP_LAST 10 at 200 Hz,
// the ROS default QoS) beside 0, 1 and 2 flooded ones (BEST_EFFORT KEEP_LAST
// 10, written at full speed), all read by one executor, with this build's
// executor beside the old one when --old-bridge and --old-layer-peer name
// their builds (compare-with-old builds them from an older commit); the two
// take turns in every run. Three paths:
//   layer         the ROS layer's benchmark peer ("fair"), floods from plain
//                 Cyclone processes
//   layer, local  the same peer writing the floods from threads of its own,
//                 its flood callbacks taking about what the bridge takes to
//                 relay one: the executor, not the network, sets the pace
//   bridge        ROS -> Zenoh channels of the bridge to a Zenoh peer, floods
//                 from plain Cyclone processes
// The independent baseline is plain Cyclone reading the same network streams
// in one participant with no executor (plain_cyclone "fair"): what DDS itself
// keeps of the paced stream under the floods. The paced writer is always a
// plain Cyclone process.
//
// Per case: the paced channel's kept/sent over all runs, and the floods'
// msg/s at the reader (median of the runs, all floods together, over each
// flood's steady part) with their delivered/sent.
//
//   build/bench/executor_fairness/qz_bench_executor_fairness [--runs N] [--scale F]
//       [--old-bridge PATH --old-layer-peer PATH]
//
// The binary re-enters itself through scripts/in-netns, so DDS traffic stays
// on loopback however it is started. --scale divides the paced count.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Arrivals.hpp"
#include "BridgeProcess.hpp"
#include "Figures.hpp"
#include "FloodMeter.hpp"
#include "LoopbackNamespace.hpp"
#include "PeerLink.hpp"
#include "PeerProcess.hpp"
#include "StringPayload.hpp"

namespace {

using namespace qz_bench;

constexpr int kPacedHz = 200;
constexpr int kPacedCount = 1000;  // five seconds
constexpr int kMessageBytes = 16;
constexpr int kMaxFloods = 2;
constexpr int kFloodCases = kMaxFloods + 1;  // 0, 1 and 2 floods

struct Settings {
  int runs = 3;
  double scale = 1;
  std::string old_bridge;
  std::string old_layer_peer;
  int PacedCount() const { return std::max(kPacedHz, static_cast<int>(kPacedCount / scale)); }
};

struct Executor {
  const char* name;
  std::string bridge;
  std::string layer_peer;
};

// One case over the runs: the paced stream (msgs_per_s unused) and the
// floods together.
struct Row {
  BurstRuns paced;
  BurstRuns floods;
};

int FloodSeconds(int paced_count) { return paced_count / kPacedHz + 3; }

// Flood writers outlast the paced stream: they are going before it starts and
// after it ends.
class Floods {
 public:
  Floods(const std::vector<std::string>& topics, int paced_count) {
    const int seconds = FloodSeconds(paced_count);
    for (const auto& topic : topics) {
      writers_.push_back(std::make_unique<PeerProcess>(
          std::vector<std::string>{QZ_PLAIN_CYCLONE, "flood", topic, std::to_string(kMessageBytes),
                                   std::to_string(seconds)}));
    }
    for (auto& writer : writers_) writer->WaitFor("flooding");
  }

  long Sent() {
    long sent = 0;
    for (auto& writer : writers_) sent += static_cast<long>(writer->Result()["sent"]);
    return sent;
  }

 private:
  std::vector<std::unique_ptr<PeerProcess>> writers_;
};

// Writes the paced stream; its writer's figures.
std::map<std::string, double> Pace(const std::string& topic, int count) {
  PeerProcess writer({QZ_PLAIN_CYCLONE, "pace", topic, "10", std::to_string(kMessageBytes),
                      std::to_string(count), std::to_string(kPacedHz)});
  return writer.Result();
}

std::vector<std::string> FloodTopics(const std::string& prefix, const std::string& tag,
                                     int floods) {
  std::vector<std::string> topics;
  for (int f = 0; f < floods; ++f)
    topics.push_back(prefix + "fair_flood" + std::to_string(f) + "_" + tag);
  return topics;
}

enum class FloodWriters { kPlainCyclone, kInReader };

// A reader process that speaks "fair" (plain_cyclone or the layer peer): its
// topics are DDS names for the one, ROS names for the other. The floods come
// from plain Cyclone processes, or from the layer peer itself.
void ReaderCase(const std::string& reader_path, const std::string& ros_prefix,
                const std::string& tag, int floods, int count, FloodWriters writers, Row& row) {
  std::vector<std::string> argv{reader_path, "fair", ros_prefix + "fair_paced_" + tag,
                                std::to_string(count)};
  const bool in_reader = writers == FloodWriters::kInReader;
  if (in_reader) {
    argv.push_back("--local-floods");
    argv.push_back(std::to_string(FloodSeconds(count)));
  }
  for (const auto& topic : FloodTopics(ros_prefix, tag, floods)) argv.push_back(topic);
  PeerProcess reader(argv);
  reader.WaitFor("ready");
  std::optional<Floods> plain_writers;
  if (in_reader) {
    reader.WaitFor("flooding");
  } else {
    plain_writers.emplace(FloodTopics("rt/", tag, floods), count);
  }
  const auto paced = Pace("rt/fair_paced_" + tag, count);
  auto read = reader.Result();
  Burst burst;
  burst.sent = static_cast<long>(paced.at("sent"));
  burst.acked = paced.at("acked") == 1;
  burst.delivered = static_cast<long>(read["paced_delivered"]);
  row.paced.runs.push_back(burst);
  Burst flood;
  for (int f = 0; f < floods; ++f) {
    const std::string name = "flood" + std::to_string(f);
    flood.delivered += static_cast<long>(read[name + "_delivered"]);
    flood.msgs_per_s += read[name + "_msgs_per_s"];
    flood.sent += static_cast<long>(read[name + "_sent"]);
  }
  if (plain_writers) flood.sent = plain_writers->Sent();
  row.floods.runs.push_back(flood);
}

// ROS -> Zenoh channels of one bridge process: the paced one at the bridge's
// default QoS, the floods best effort.
void BridgeCase(const qz_peer::PeerLink& peer, const std::string& prefix, const std::string& tag,
                int floods, int count, Row& row) {
  const std::string paced_topic = "/fair_paced_" + tag;
  const Channel paced_channel(peer, prefix, Channel::kRosToZenoh, paced_topic, 10);
  Arrivals paced;
  paced.Reset(static_cast<std::size_t>(count));
  const auto paced_subscriber = peer.Session().declare_subscriber(
      zenoh::KeyExpr(paced_channel.DataKey()),
      [&paced](zenoh::Sample& sample) {
        paced.Arrived(SeqOfPayload(sample.get_payload().as_string_view()));
      },
      []() {});
  std::vector<std::unique_ptr<Channel>> flood_channels;
  std::vector<FloodMeter> meters(static_cast<std::size_t>(floods));
  std::vector<zenoh::Subscriber<void>> flood_subscribers;
  for (const auto& topic : FloodTopics("/", tag, floods)) {
    flood_channels.push_back(
        std::make_unique<Channel>(peer, prefix, Channel::kRosToZenoh, topic, 10, "best_effort"));
    FloodMeter& meter = meters[flood_subscribers.size()];
    flood_subscribers.push_back(peer.Session().declare_subscriber(
        zenoh::KeyExpr(flood_channels.back()->DataKey()),
        [&meter](zenoh::Sample&) { meter.Arrived(NowNs()); }, []() {}));
  }
  Floods writers(FloodTopics("rt/", tag, floods), count);
  const auto written = Pace("rt" + paced_topic, count);
  paced.WaitIdle(std::chrono::seconds(1));
  Burst burst;
  burst.sent = static_cast<long>(written.at("sent"));
  burst.acked = written.at("acked") == 1;
  burst.delivered = static_cast<long>(paced.Delivered());
  row.paced.runs.push_back(burst);
  Burst flood;
  flood.sent = writers.Sent();
  for (const auto& meter : meters) {
    flood.delivered += meter.Delivered();
    flood.msgs_per_s += meter.SteadyRate();
  }
  row.floods.runs.push_back(flood);
}

class Bench {
 public:
  explicit Bench(const Settings& settings) : settings_(settings) {
    executors_.push_back({"new", QZ_BRIDGE, QZ_LAYER_PEER});
    if (!settings.old_bridge.empty()) {
      executors_.push_back({"old", settings.old_bridge, settings.old_layer_peer});
    }
  }

  void Run() {
    const int count = settings_.PacedCount();
    for (int run = 0; run < settings_.runs; ++run) {
      const std::string suffix = "_r" + std::to_string(run);
      for (int floods = 0; floods < kFloodCases; ++floods) {
        ReaderCase(QZ_PLAIN_CYCLONE, "rt/", "plain" + suffix + "_" + std::to_string(floods), floods,
                   count, FloodWriters::kPlainCyclone, plain_[floods]);
      }
      // The two executors take turns going first.
      for (std::size_t turn = 0; turn < executors_.size(); ++turn) {
        const std::size_t e = (turn + static_cast<std::size_t>(run)) % executors_.size();
        const std::string tag = executors_[e].name + suffix;
        for (int floods = 0; floods < kFloodCases; ++floods) {
          const std::string case_tag = tag + "_" + std::to_string(floods);
          ReaderCase(executors_[e].layer_peer, "/", "layer_" + case_tag, floods, count,
                     FloodWriters::kPlainCyclone, layer_[e][floods]);
          ReaderCase(executors_[e].layer_peer, "/", "local_" + case_tag, floods, count,
                     FloodWriters::kInReader, local_[e][floods]);
        }
        BridgeProcess bridge(executors_[e].bridge);
        const qz_peer::PeerLink peer = ConnectToBridge();
        const std::string prefix = BridgePrefix(peer);
        for (int floods = 0; floods < kFloodCases; ++floods) {
          BridgeCase(peer, prefix, "bridge_" + tag + "_" + std::to_string(floods), floods, count,
                     bridge_[e][floods]);
        }
        std::fprintf(stderr, "run %d, %s executor: done\n", run + 1, executors_[e].name);
      }
    }
    Print();
  }

 private:
  static void PrintRow(const char* path, const char* executor, const Row (&rows)[kFloodCases]) {
    std::printf("%-13s %-4s", path, executor);
    for (int floods = 0; floods < kFloodCases; ++floods) {
      std::printf(" | %11s", rows[floods].paced.Counts().c_str());
      if (floods > 0) {
        std::printf(" %9.0f %17s", rows[floods].floods.MedianRate(),
                    rows[floods].floods.Counts().c_str());
      }
    }
    std::printf("\n");
  }

  // The new executor keeps every paced message, or with floods on the
  // network as many as plain Cyclone keeps (`network_floods`); its floods
  // keep at least 0.9 of the old executor's rate.
  void PrintGoals(const char* path, const Row (&rows)[2][kFloodCases], bool network_floods) const {
    for (int floods = 0; floods < kFloodCases; ++floods) {
      const Row& row = rows[0][floods];
      const Row& plain = plain_[floods];
      const bool all = row.paced.Lossless() && row.paced.AllAcked();
      const bool kept = all || (network_floods && floods > 0 && row.paced.AllAcked() &&
                                row.paced.Delivered() >= plain.paced.Delivered());
      std::printf("%-7s %d flood(s): paced kept %11s", path, floods, row.paced.Counts().c_str());
      std::printf(network_floods ? " vs plain %11s" : " %20s",
                  network_floods ? plain.paced.Counts().c_str() : "");
      std::printf(" %-6s", Verdict(kept));
      if (floods > 0 && executors_.size() > 1) {
        const double old_rate = rows[1][floods].floods.MedianRate();
        const double ratio = old_rate > 0 ? row.floods.MedianRate() / old_rate : 0;
        std::printf("  floods %5.2f x old %-6s", ratio, Verdict(ratio >= 0.9));
      }
      std::printf("\n");
    }
  }

  void Print() const {
    std::printf(
        "\npaced: RELIABLE KEEP_LAST 10, %d Hz, kept/sent (all runs); floods: BEST_EFFORT "
        "KEEP_LAST 10 at full speed,\nmsg/s at the reader (median of %d runs, all floods "
        "together) and delivered/sent (all runs); %d B messages\n",
        kPacedHz, settings_.runs, kMessageBytes);
    std::printf("%-13s %-4s | %11s | %11s %9s %17s | %11s %9s %17s\n", "path", "exec", "0: paced",
                "1: paced", "flood/s", "delivered/sent", "2: paced", "floods/s", "delivered/sent");
    PrintRow("plain Cyclone", "-", plain_);
    for (const auto& [path, rows] :
         {std::pair{"layer", &layer_}, std::pair{"layer, local", &local_},
          std::pair{"bridge", &bridge_}}) {
      for (std::size_t e = 0; e < executors_.size(); ++e) {
        PrintRow(path, executors_[e].name, (*rows)[e]);
      }
    }
    std::printf(
        "plain Cyclone: one participant, one waitset, no executor; layer: the ROS layer's "
        "benchmark peer; layer, local:\nthe same writing its floods itself, 10 us a flood "
        "callback; bridge: ROS -> Zenoh channels of the bridge to a Zenoh peer.\nThe paced "
        "writer is a plain Cyclone process, and so are the flood writers but in layer, local.\n");
    if (executors_.size() < 2) {
      std::printf("\n(no old executor given: see compare-with-old)\n");
    }
    std::printf(
        "\ngoal: the new executor keeps every paced message (with floods on the network, as many "
        "as plain Cyclone keeps;\nevery writer acked); its floods keep >= 0.90 x the old "
        "executor's rate\n");
    PrintGoals("layer", layer_, true);
    PrintGoals("local", local_, false);
    PrintGoals("bridge", bridge_, true);
  }

  Settings settings_;
  std::vector<Executor> executors_;
  Row plain_[kFloodCases];
  Row layer_[2][kFloodCases];
  Row local_[2][kFloodCases];
  Row bridge_[2][kFloodCases];
};

int Usage() {
  std::fprintf(stderr,
               "usage: qz_bench_executor_fairness [--runs N] [--scale F] [--old-bridge PATH "
               "--old-layer-peer PATH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (!EnterLoopbackNamespace(QZ_IN_NETNS_SCRIPT, argc, argv)) return 1;
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      settings.runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      settings.scale = std::max(1.0, std::atof(argv[++i]));
    } else if (std::strcmp(argv[i], "--old-bridge") == 0 && i + 1 < argc) {
      settings.old_bridge = argv[++i];
    } else if (std::strcmp(argv[i], "--old-layer-peer") == 0 && i + 1 < argc) {
      settings.old_layer_peer = argv[++i];
    } else {
      return Usage();
    }
  }
  if (settings.old_bridge.empty() != settings.old_layer_peer.empty()) return Usage();
  try {
    Bench bench(settings);
    bench.Run();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qz_bench_executor_fairness: %s\n", error.what());
    return 1;
  }
}
