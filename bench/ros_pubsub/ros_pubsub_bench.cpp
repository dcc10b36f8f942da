// The ROS layer between two processes next to plain Cyclone DDS between two
// processes, in one run: std_msgs/String bursts at 16 B, 1 KiB, 64 KiB and
// 1 MiB, RELIABLE KEEP_ALL on both sides, and round trips through an echo.
// The two sides run the same protocol (bench/plain_cyclone/plain_cyclone.c
// and layer_peer.cpp), interleaved run by run so that the shared machine's
// noise falls on both. Every figure is the median over the runs, printed
// with its delivered/sent count; a goal is met only without loss.
//
//   build/bench/ros_pubsub/qz_bench_ros_pubsub [--runs N] [--scale F]
//
// The binary re-enters itself through scripts/in-netns, so DDS traffic stays
// on loopback however it is started. --scale divides the message counts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "Figures.hpp"
#include "LoopbackNamespace.hpp"
#include "Runs.hpp"
#include "Sizes.hpp"

namespace {

using namespace qz_bench;

constexpr double kGoal = 0.9;

// Each side names its peer program and spells topics its own way.
struct Side {
  std::string program;
  std::string prefix;  // "rt/" for plain DDS, "/" for the ROS layer
  std::vector<BurstRuns> bursts = std::vector<BurstRuns>(std::size(kMessageSizes));
  std::vector<RoundTripRuns> trips = std::vector<RoundTripRuns>(std::size(kMessageSizes));

  void Measure(std::size_t size_index, int run, double scale) {
    const MessageSize& size = kMessageSizes[size_index];
    const std::string tag = std::to_string(size.bytes) + "_" + std::to_string(run);
    const std::string count = std::to_string(std::max(1, static_cast<int>(size.burst / scale)));
    const std::string topic = prefix + "bench_burst_" + tag;
    bursts[size_index].runs.push_back(
        RunBurst({program, "sub", topic, "all", count},
                 {program, "pub", topic, "all", std::to_string(size.bytes), count}));
    const std::string trips_count =
        std::to_string(std::max(1, static_cast<int>(size.round_trips / scale)));
    const std::string ping = prefix + "bench_ping_" + tag;
    const std::string pong = prefix + "bench_pong_" + tag;
    trips[size_index].runs.push_back(
        RunRoundTrips({program, "echo", ping, pong},
                      {program, "ping", ping, pong, std::to_string(size.bytes), trips_count}));
  }
};

void PrintTables(const Side& layer, const Side& plain, int runs) {
  std::printf("\nrate, std_msgs/String, RELIABLE KEEP_ALL, back to back (median of %d runs)\n",
              runs);
  std::printf("%-7s %12s %15s %12s %15s %8s  %s\n", "size", "layer msg/s", "delivered/sent",
              "plain msg/s", "delivered/sent", "ratio", "goal: layer >= 0.90 x plain, no loss");
  for (std::size_t i = 0; i < std::size(kMessageSizes); ++i) {
    const BurstRuns& ours = layer.bursts[i];
    const BurstRuns& theirs = plain.bursts[i];
    const double ratio = theirs.MedianRate() > 0 ? ours.MedianRate() / theirs.MedianRate() : 0;
    std::printf("%-7s %12.0f %15s %12.0f %15s %8.2f  %s\n", kMessageSizes[i].label,
                ours.MedianRate(), ours.Counts().c_str(), theirs.MedianRate(),
                theirs.Counts().c_str(), ratio,
                Verdict(ratio >= kGoal && ours.Lossless() && theirs.Lossless()));
  }
  std::printf("\nround trip through an echo, one message in flight, us (median of %d runs)\n",
              runs);
  std::printf("%-7s %9s %9s %15s %9s %9s %15s %8s  %s\n", "size", "layer p50", "p99",
              "delivered/sent", "plain p50", "p99", "delivered/sent", "ratio",
              "goal: plain p50 / layer p50 >= 0.90, no loss");
  for (std::size_t i = 0; i < std::size(kMessageSizes); ++i) {
    const RoundTripRuns& ours = layer.trips[i];
    const RoundTripRuns& theirs = plain.trips[i];
    const double ratio = ours.MedianP50() > 0 ? theirs.MedianP50() / ours.MedianP50() : 0;
    const bool lossless = ours.Delivered() == ours.Sent() && theirs.Delivered() == theirs.Sent();
    std::printf("%-7s %9.1f %9.1f %15s %9.1f %9.1f %15s %8.2f  %s\n", kMessageSizes[i].label,
                ours.MedianP50(), ours.MedianP99(), ours.Counts().c_str(), theirs.MedianP50(),
                theirs.MedianP99(), theirs.Counts().c_str(), ratio,
                Verdict(ratio >= kGoal && lossless));
  }
}

int Usage() {
  std::fprintf(stderr, "usage: qz_bench_ros_pubsub [--runs N] [--scale F]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (!EnterLoopbackNamespace(QZ_IN_NETNS_SCRIPT, argc, argv)) return 1;
  int runs = 3;
  double scale = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      scale = std::max(1.0, std::atof(argv[++i]));
    } else {
      return Usage();
    }
  }
  Side layer{QZ_LAYER_PEER, "/"};
  Side plain{QZ_PLAIN_CYCLONE, "rt/"};
  try {
    for (int run = 0; run < runs; ++run) {
      for (std::size_t i = 0; i < std::size(kMessageSizes); ++i) {
        // Alternate who goes first, so that neither always meets a warmer machine.
        Side& first = run % 2 == 0 ? layer : plain;
        Side& second = run % 2 == 0 ? plain : layer;
        first.Measure(i, run, scale);
        second.Measure(i, run, scale);
        std::fprintf(stderr, "run %d, %s: done\n", run + 1, kMessageSizes[i].label);
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qz_bench_ros_pubsub: %s\n", error.what());
    return 1;
  }
  PrintTables(layer, plain, runs);
  return 0;
}
