// The bridge against its two hops measured alone, in one run: plain Cyclone
// DDS pub -> sub (bench/plain_cyclone, no project code) and the Zenoh layer
// session -> session. Every ROS endpoint is a plain Cyclone process, so the
// bridge is the only project code on the DDS path.
//
// Bursts of std_msgs/String at 16 B, 1 KiB, 64 KiB and 1 MiB, from a RELIABLE
// KEEP_ALL DDS writer (ROS -> Zenoh) or a blocking Zenoh publisher (Zenoh ->
// ROS), on bridge channels of depth 1000 and of the default depth 10, to
// readers of the same depth. Each direction is set against plain Cyclone
// with the QoS of its own DDS hop (see SizeFigures). Then round trips, one
// message in flight: Zenoh peer -> bridge -> ROS echo -> bridge -> Zenoh
// peer, next to a direct Zenoh round trip and a direct Cyclone round trip.
// Figures are medians over the runs, each printed with delivered/sent over
// all runs; a goal is met only if nothing was lost where nothing may be lost.
//
//   build/bench/bridge/qz_bridge_bench [--runs N] [--scale F] [--bridge PATH]
//
// The binary re-enters itself through scripts/in-netns, so DDS traffic stays
// on loopback however it is started. --scale divides the message counts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Arrivals.hpp"
#include "BridgeProcess.hpp"
#include "Figures.hpp"
#include "LoopbackNamespace.hpp"
#include "PeerLink.hpp"
#include "Runs.hpp"
#include "Sizes.hpp"
#include "StringPayload.hpp"

namespace {

using namespace qz_bench;

// The bridge channel depths under test. Index 0 (1000) feeds the lossless-rate goal in Print and
// index 1 (10) the no-stall goal, so the order matters.
constexpr unsigned kDepths[] = {1000, 10};
// WarmUp sends this as a sequence number. It is larger than any burst, so Arrivals never counts it
// as delivered but still records it as the latest arrival.
constexpr std::int64_t kProbe = 999999999999999;  // outside every burst

struct Settings {
  std::string bridge = QZ_BRIDGE;
  int runs = 3;
  double scale = 1;
  // Divides and truncates, never going below 1. With scale 3, 1000 gives 333 and 2 gives 1.
  int Scaled(int count) const { return std::max(1, static_cast<int>(count / scale)); }
};

// Per size: bursts per depth and path, and round trips per path. Each bridge
// direction has a direct Cyclone baseline with the QoS of its own DDS hop:
// ROS -> Zenoh a KEEP_ALL writer to a reader of the channel's depth (the
// bridge's reader); Zenoh -> ROS a writer and a reader of that depth (the
// bridge's writer keeps the channel's depth, and a KEEP_LAST writer does not
// wait for acknowledgements the way a KEEP_ALL one does).
struct SizeFigures {
  // Each pair is indexed like kDepths: [0] is depth 1000 and [1] is depth 10. The direct Zenoh
  // burst has no depth.
  BurstRuns cyclone[2], cyclone_keep_last[2], zenoh_to_ros[2], ros_to_zenoh[2];
  BurstRuns zenoh;
  RoundTripRuns cyclone_trips, zenoh_trips, bridge_trips;
};

// Gives 0 when the baseline has no rate, so a failed baseline prints as 0 instead of dividing by
// zero.
double Ratio(const BurstRuns& path, const BurstRuns& baseline) {
  return baseline.MedianRate() > 0 ? path.MedianRate() / baseline.MedianRate() : 0;
}

zenoh::Publisher BlockingPublisher(const qz_peer::PeerLink& link, const std::string& key) {
  auto options = zenoh::Session::PublisherOptions::create_default();
  // With blocking congestion control, put waits when the transport is full instead of dropping the
  // message.
  options.congestion_control = Z_CONGESTION_CONTROL_BLOCK;
  return link.Session().declare_publisher(zenoh::KeyExpr(key), std::move(options));
}

zenoh::Subscriber<void> CountingSubscriber(const qz_peer::PeerLink& link, const std::string& key,
                                           Arrivals& arrivals) {
  // The callback keeps a reference to arrivals, so arrivals must outlive the returned subscriber.
  // Callers declare arrivals first, so it is destroyed last.
  return link.Session().declare_subscriber(
      zenoh::KeyExpr(key),
      [&arrivals](zenoh::Sample& sample) {
        // A payload that SeqOfPayload cannot read reports -1. Arrivals records -1 as the latest
        // arrival but never counts it.
        arrivals.Arrived(SeqOfPayload(sample.get_payload().as_string_view()));
      },
      []() {});
}

// Repeats a probe until it came through: the path is declared end to end.
void WarmUp(const zenoh::Publisher& publisher, const StringPayload& payload, Arrivals& arrivals) {
  const auto deadline = Clock::now() + 20s;
  while (Clock::now() < deadline) {
    publisher.put(zenoh::Bytes(payload.Make(kProbe)));
    // Each try waits 100 ms for the probe to be the latest arrival, so about 200 tries fit in the
    // 20 s.
    if (arrivals.WaitFor(kProbe, Clock::now() + 100ms) != 0) return;
  }
  throw std::runtime_error("a path never delivered its probe");
}

Burst ZenohBurst(const zenoh::Publisher& publisher, const StringPayload& payload,
                 Arrivals& arrivals, int count) {
  arrivals.Reset(static_cast<std::size_t>(count));
  // Timing starts before the first put and ends at the last recorded arrival, so the rate covers
  // both sending and delivery. The 1 s idle wait in WaitIdle does not add to the measured time.
  const std::int64_t start = NowNs();
  for (int i = 0; i < count; ++i)
    publisher.put(zenoh::Bytes(payload.Make(static_cast<std::uint64_t>(i))));
  arrivals.WaitIdle(1s);
  Burst burst;
  burst.sent = count;
  burst.delivered = static_cast<long>(arrivals.Delivered());
  // For example, 10000 delivered with the last one 0.5 s after start gives 20000 msg/s. If nothing
  // arrived after Reset, LastNs is 0, seconds is negative, and the guard yields 0.
  const double seconds = static_cast<double>(arrivals.LastNs() - start) / 1e9;
  burst.msgs_per_s =
      burst.delivered > 0 && seconds > 0 ? static_cast<double>(burst.delivered) / seconds : 0;
  return burst;
}

RoundTrips ZenohRoundTrips(const zenoh::Publisher& publisher, const StringPayload& payload,
                           Arrivals& arrivals, int count) {
  WarmUp(publisher, payload, arrivals);
  std::vector<double> rtts;
  for (int i = 0; i < count; ++i) {
    const std::int64_t sent = NowNs();
    publisher.put(zenoh::Bytes(payload.Make(static_cast<std::uint64_t>(i))));
    // WaitFor succeeds only while message i is the latest arrival and returns its arrival time in
    // ns. A reply that misses its 1 s window is left out of rtts, so delivered counts only timely
    // replies. The difference is converted to microseconds.
    const std::int64_t back = arrivals.WaitFor(i, Clock::now() + 1s);
    if (back != 0) rtts.push_back(static_cast<double>(back - sent) / 1000);
  }
  std::sort(rtts.begin(), rtts.end());
  RoundTrips trips;
  trips.sent = count;
  trips.delivered = static_cast<long>(rtts.size());
  if (!rtts.empty()) {
    // Both are indices into the sorted list. With 100 samples, p50 is rtts[49] and p99 is rtts[98]
    // (99 × 0.99 = 98.01, truncated). With one sample, both are that sample.
    trips.p50_us = rtts[(rtts.size() - 1) / 2];
    trips.p99_us = rtts[static_cast<std::size_t>(static_cast<double>(rtts.size() - 1) * 0.99)];
  }
  return trips;
}

class Bench {
 public:
  // Members are constructed in declaration order. First the bridge process starts, then peer_
  // retries until the bridge listens, then prefix_ queries through peer_. Last, direct_a_ listens
  // on 7448 and direct_b_ connects to it, forming a Zenoh pair that does not involve the bridge.
  // Destruction runs in reverse, so the bridge is stopped last.
  explicit Bench(const Settings& settings)
      : settings_(settings),
        bridge_(settings.bridge),
        peer_(ConnectToBridge()),
        prefix_(BridgePrefix(peer_)),
        direct_a_(qz_peer::PeerLink::FromConfig(
            R"({"listen":{"endpoints":["tcp/127.0.0.1:7448"]},"scouting":{"multicast":{"enabled":false}}})")),
        direct_b_("tcp/127.0.0.1:7448") {}

  void Run() {
    // Every size is measured once per run, so each run adds one entry to every figure list, and
    // Print takes medians over those entries.
    for (int run = 0; run < settings_.runs; ++run) {
      for (std::size_t i = 0; i < std::size(kMessageSizes); ++i) {
        MeasureSize(i, run);
        std::fprintf(stderr, "run %d, %s: done\n", run + 1, kMessageSizes[i].label);
      }
    }
    Print();
  }

 private:
  void MeasureSize(std::size_t index, int run) {
    const MessageSize& size = kMessageSizes[index];
    SizeFigures& figures = figures_[index];
    const StringPayload payload(size.bytes);
    const int count = settings_.Scaled(size.burst);
    // Size and run go into every topic and key, so no two measurements share a DDS topic or a
    // Zenoh key. For example, 1024 bytes in run 2 gives "1024_2".
    const std::string tag = std::to_string(size.bytes) + "_" + std::to_string(run);
    for (std::size_t d = 0; d < std::size(kDepths); ++d) {
      const std::string depth = std::to_string(kDepths[d]);
      const std::string suffix = tag + "_" + depth;
      // The writer argument "all" or the depth is part of the topic name, so the KEEP_ALL and
      // KEEP_LAST baselines of one depth never share a topic.
      for (const bool keep_last : {false, true}) {
        const std::string writer = keep_last ? depth : "all";
        const std::string topic = "rt/direct_" + suffix + "_" + writer;
        (keep_last ? figures.cyclone_keep_last : figures.cyclone)[d].runs.push_back(
            RunBurst({QZ_PLAIN_CYCLONE, "sub", topic, depth, std::to_string(count)},
                     {QZ_PLAIN_CYCLONE, "pub", topic, writer, std::to_string(size.bytes),
                      std::to_string(count)}));
      }
      figures.zenoh_to_ros[d].runs.push_back(
          ZenohToRos("/z2r_" + suffix, kDepths[d], payload, count));
      figures.ros_to_zenoh[d].runs.push_back(RosToZenoh("/r2z_" + suffix, kDepths[d], size, count));
    }
    {
      // The braces destroy the direct subscriber and publisher before the round trips begin.
      // Arrivals is declared first, so it outlives the subscriber that writes into it.
      const std::string key = "bench/direct/" + tag;
      Arrivals arrivals;
      const auto subscriber = CountingSubscriber(direct_b_, key, arrivals);
      const auto publisher = BlockingPublisher(direct_a_, key);
      WarmUp(publisher, payload, arrivals);
      figures.zenoh.runs.push_back(ZenohBurst(publisher, payload, arrivals, count));
    }
    const int trips = settings_.Scaled(size.round_trips);
    const std::string bytes = std::to_string(size.bytes);
    figures.cyclone_trips.runs.push_back(
        RunRoundTrips({QZ_PLAIN_CYCLONE, "echo", "rt/ping_" + tag, "rt/pong_" + tag},
                      {QZ_PLAIN_CYCLONE, "ping", "rt/ping_" + tag, "rt/pong_" + tag, bytes,
                       std::to_string(trips)}));
    figures.zenoh_trips.runs.push_back(DirectZenohRoundTrips(tag, payload, trips));
    figures.bridge_trips.runs.push_back(BridgeRoundTrips(tag, payload, trips));
  }

  Burst ZenohToRos(const std::string& topic, unsigned depth, const StringPayload& payload,
                   int count) {
    // The channel exists before the reader starts, and it is removed when this function returns,
    // after the reader has reported.
    const Channel channel(peer_, prefix_, Channel::kZenohToRos, topic, depth);
    PeerProcess reader(
        {QZ_PLAIN_CYCLONE, "sub", "rt" + topic, std::to_string(depth), std::to_string(count)});
    // The burst starts only after the reader has printed both ready and matched, in that order.
    reader.WaitFor("ready");
    reader.WaitFor("matched");
    std::this_thread::sleep_for(300ms);  // the writer's side of the match settles
    const auto publisher = BlockingPublisher(peer_, channel.DataKey());
    const std::int64_t start = NowNs();
    for (int i = 0; i < count; ++i)
      publisher.put(zenoh::Bytes(payload.Make(static_cast<std::uint64_t>(i))));
    // Blocks until the reader reports. Its delivered and last_ns fields give the count and the end
    // of the measured time.
    auto read = reader.Result();
    Burst burst;
    burst.sent = count;
    burst.delivered = static_cast<long>(read["delivered"]);
    const double seconds = (read["last_ns"] - static_cast<double>(start)) / 1e9;
    burst.msgs_per_s =
        burst.delivered > 0 && seconds > 0 ? static_cast<double>(burst.delivered) / seconds : 0;
    return burst;
  }

  Burst RosToZenoh(const std::string& topic, unsigned depth, const MessageSize& size, int count) {
    const Channel channel(peer_, prefix_, Channel::kRosToZenoh, topic, depth);
    Arrivals arrivals;
    // Reset comes before the subscriber is declared and the writer process starts, so no arrival
    // is counted against a stale burst.
    arrivals.Reset(static_cast<std::size_t>(count));
    const auto subscriber = CountingSubscriber(peer_, channel.DataKey(), arrivals);
    // The writer waits for the bridge's reader and lets the match settle.
    PeerProcess writer({QZ_PLAIN_CYCLONE, "pub", "rt" + topic, "all", std::to_string(size.bytes),
                        std::to_string(count)});
    auto written = writer.Result();
    arrivals.WaitIdle(1s);
    Burst burst;
    burst.sent = count;
    // This is kept per run. Print's goals require it for every run through AllAcked.
    burst.acked = written["acked"] == 1;
    burst.delivered = static_cast<long>(arrivals.Delivered());
    // The measured time starts at the writer's own start_ns and ends at the last Zenoh arrival.
    const double seconds = (static_cast<double>(arrivals.LastNs()) - written["start_ns"]) / 1e9;
    burst.msgs_per_s =
        burst.delivered > 0 && seconds > 0 ? static_cast<double>(burst.delivered) / seconds : 0;
    return burst;
  }

  RoundTrips DirectZenohRoundTrips(const std::string& tag, const StringPayload& payload,
                                   int count) {
    const std::string ping = "bench/ping/" + tag;
    const std::string pong = "bench/pong/" + tag;
    Arrivals arrivals;
    // The echo publisher is declared before the subscriber whose callback uses it, so it is
    // destroyed after that subscriber. Each ping comes back on pong byte for byte, sequence text
    // included.
    const auto echo_publisher = BlockingPublisher(direct_b_, pong);
    const auto echo = direct_b_.Session().declare_subscriber(
        zenoh::KeyExpr(ping),
        [&echo_publisher](zenoh::Sample& sample) {
          echo_publisher.put(zenoh::Bytes(sample.get_payload().as_string()));
        },
        []() {});
    const auto subscriber = CountingSubscriber(direct_a_, pong, arrivals);
    const auto publisher = BlockingPublisher(direct_a_, ping);
    return ZenohRoundTrips(publisher, payload, arrivals, count);
  }

  RoundTrips BridgeRoundTrips(const std::string& tag, const StringPayload& payload, int count) {
    // Two depth-10 channels form the loop. The "in" channel carries Zenoh to ROS on rtt_in_, the
    // plain echo process copies each message to rtt_out_, and the "out" channel carries it back to
    // Zenoh. Only ready is awaited here, because WarmUp's probe confirms the whole loop.
    const Channel in(peer_, prefix_, Channel::kZenohToRos, "/rtt_in_" + tag, 10);
    const Channel out(peer_, prefix_, Channel::kRosToZenoh, "/rtt_out_" + tag, 10);
    PeerProcess echo({QZ_PLAIN_CYCLONE, "echo", "rt/rtt_in_" + tag, "rt/rtt_out_" + tag});
    echo.WaitFor("ready");
    Arrivals arrivals;
    const auto subscriber = CountingSubscriber(peer_, out.DataKey(), arrivals);
    const auto publisher = BlockingPublisher(peer_, in.DataKey());
    return ZenohRoundTrips(publisher, payload, arrivals, count);
  }

  void Print() const {
    std::printf(
        "\nbursts of std_msgs/String, msg/s (median of %d runs) and delivered/sent (all runs)\n",
        settings_.runs);
    std::printf("%-7s %5s | %9s %15s | %9s %15s | %9s %15s | %9s %15s | %9s %15s %s\n", "size",
                "depth", "Cyc. all", "delivered/sent", "Cyc. last", "delivered/sent", "Zenoh",
                "delivered/sent", "Z->R", "delivered/sent", "R->Z", "delivered/sent",
                "R->Z writer acked");
    for (std::size_t i = 0; i < std::size(kMessageSizes); ++i) {
      const SizeFigures& f = figures_[i];
      for (std::size_t d = 0; d < std::size(kDepths); ++d) {
        std::printf("%-7s %5u", kMessageSizes[i].label, kDepths[d]);
        for (const BurstRuns* runs : {&f.cyclone[d], &f.cyclone_keep_last[d], &f.zenoh,
                                      &f.zenoh_to_ros[d], &f.ros_to_zenoh[d]}) {
          std::printf(" | %9.0f %15s", runs->MedianRate(), runs->Counts().c_str());
        }
        // Shows in how many runs the ROS to Zenoh writer reported acked, out of all runs.
        std::printf(" %zu/%zu\n", f.ros_to_zenoh[d].AckedRuns(), f.ros_to_zenoh[d].runs.size());
      }
    }
    std::printf(
        "Cyc. all: plain KEEP_ALL writer -> plain reader of that depth; Cyc. last: plain writer "
        "and reader of that depth;\nZenoh: session -> session, blocking; Z->R: Zenoh peer -> "
        "bridge -> plain reader of that depth; R->Z: plain KEEP_ALL writer -> bridge -> Zenoh "
        "peer\n");

    std::printf(
        "\ngoal: depth 1000, each direction >= 0.80 x the direct Cyclone rate of its DDS hop's "
        "QoS, nothing lost\n");
    for (std::size_t i = 0; i < std::size(kMessageSizes); ++i) {
      const SizeFigures& f = figures_[i];
      // Zenoh to ROS is judged against the KEEP_LAST baseline and ROS to Zenoh against KEEP_ALL,
      // both at index 0 (depth 1000), matching each direction's own DDS hop.
      const double z2r = Ratio(f.zenoh_to_ros[0], f.cyclone_keep_last[0]);
      const double r2z = Ratio(f.ros_to_zenoh[0], f.cyclone[0]);
      std::printf(
          "%-7s  Z->R %5.2f of Cyc. last (%4.2f of Cyc. all) %-6s  R->Z %5.2f of Cyc. all %-6s\n",
          kMessageSizes[i].label, z2r, Ratio(f.zenoh_to_ros[0], f.cyclone[0]),
          Verdict(z2r >= 0.8 && f.zenoh_to_ros[0].Lossless()), r2z,
          Verdict(r2z >= 0.8 && f.ros_to_zenoh[0].Lossless() && f.ros_to_zenoh[0].AllAcked()));
    }

    std::printf(
        "\ngoal: depth 10, no stall (every writer acked), the bridge keeps >= 0.95 x what the "
        "direct depth-10 Cyclone reader keeps from the same burst\n");
    for (std::size_t i = 0; i < std::size(kMessageSizes); ++i) {
      const SizeFigures& f = figures_[i];
      std::printf("%-7s", kMessageSizes[i].label);
      for (const auto& [path, direct, name] :
           {std::tuple{&f.zenoh_to_ros[1], &f.cyclone_keep_last[1], "Z->R"},
            std::tuple{&f.ros_to_zenoh[1], &f.cyclone[1], "R->Z"}}) {
        // Compares delivered totals over all runs. If direct Cyclone kept 2000 and the bridge
        // 1950, the ratio 0.975 passes the 0.95 bar as long as every run was acked. A baseline
        // that kept nothing gives 0.
        const double ratio = direct->Delivered() > 0 ? static_cast<double>(path->Delivered()) /
                                                           static_cast<double>(direct->Delivered())
                                                     : 0;
        std::printf("  %s kept %s vs %ld, %5.2f %-6s", name, path->Counts().c_str(),
                    direct->Delivered(), ratio, Verdict(ratio >= 0.95 && path->AllAcked()));
      }
      std::printf("\n");
    }

    std::printf(
        "\nround trips, one in flight, us (median of %d runs) and delivered/sent (all runs)\n",
        settings_.runs);
    std::printf("%-7s | %9s %9s %15s | %9s %9s %15s | %9s %9s %15s | %s\n", "size", "Cyclone",
                "p99", "delivered/sent", "Zenoh", "p99", "delivered/sent", "bridge", "p99",
                "delivered/sent", "goal: bridge p50 <= Cyclone + Zenoh + 40 us");
    for (std::size_t i = 0; i < std::size(kMessageSizes); ++i) {
      const SizeFigures& f = figures_[i];
      // The budget is the plain Cyclone and plain Zenoh medians plus 40 us, and the printed excess
      // is measured against that plain sum. For example, Cyclone 50, Zenoh 30 and bridge 100 give
      // a budget of 120 and print +20.0; the goal is met if nothing was lost.
      const double budget = f.cyclone_trips.MedianP50() + f.zenoh_trips.MedianP50() + 40;
      const bool lossless = f.bridge_trips.Delivered() == f.bridge_trips.Sent();
      std::printf(
          "%-7s | %9.1f %9.1f %15s | %9.1f %9.1f %15s | %9.1f %9.1f %15s | %+.1f us over the sum "
          "%s\n",
          kMessageSizes[i].label, f.cyclone_trips.MedianP50(), f.cyclone_trips.MedianP99(),
          f.cyclone_trips.Counts().c_str(), f.zenoh_trips.MedianP50(), f.zenoh_trips.MedianP99(),
          f.zenoh_trips.Counts().c_str(), f.bridge_trips.MedianP50(), f.bridge_trips.MedianP99(),
          f.bridge_trips.Counts().c_str(), f.bridge_trips.MedianP50() - (budget - 40),
          Verdict(f.bridge_trips.MedianP50() <= budget && lossless));
    }
  }

  Settings settings_;
  BridgeProcess bridge_;
  qz_peer::PeerLink peer_;
  std::string prefix_;
  qz_peer::PeerLink direct_a_;
  qz_peer::PeerLink direct_b_;
  SizeFigures figures_[std::size(kMessageSizes)];
};

int Usage() {
  std::fprintf(stderr, "usage: qz_bridge_bench [--runs N] [--scale F] [--bridge PATH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A false return ends the process with status 1 before any argument is parsed.
  if (!EnterLoopbackNamespace(QZ_IN_NETNS_SCRIPT, argc, argv)) return 1;
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      // A --runs value below 1, or one atoi cannot read (giving 0), becomes 1. A --scale below 1
      // becomes 1, so scaling can only shrink counts.
      settings.runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      settings.scale = std::max(1.0, std::atof(argv[++i]));
    } else if (std::strcmp(argv[i], "--bridge") == 0 && i + 1 < argc) {
      settings.bridge = argv[++i];
    } else {
      // An unknown flag, or a flag given without a value, exits with status 2.
      return Usage();
    }
  }
  try {
    // Constructing Bench starts the bridge, so failures during startup and during measurement
    // reach the same handler. Leaving the try block destroys bench, which sends the bridge SIGINT
    // and waits for it to exit.
    Bench bench(settings);
    bench.Run();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qz_bridge_bench: %s\n", error.what());
    return 1;
  }
}
