// The Zenoh-to-ROS relay body alone: parse a payload, convert it, hand the
// ROS message to the node (here a node that only looks at it). "relay" is
// the relay as the bridge runs it; "copying" converts from a wire message
// the caller keeps, so every string and list is copied once more, which is
// what the relay paid before it moved them. Both in the same run.
//
//   build/bench/bridge/qz_bench_relay_body
//
// No DDS and no Zenoh: it runs anywhere.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "Relays.hpp"
#include "qz_zenoh_shared/data_messages.pb.h"

namespace {

using namespace QzRos2Bridge;

// What a relay needs of the node: the clock and a publish that keeps the
// message from being optimised away.
struct LookingNode {
  builtin_interfaces::msg::Time now() const { return {}; }
  template <typename RosT>
  void Publish(std::int32_t, const RosT& message) {
    benchmark::DoNotOptimize(&message);
    benchmark::ClobberMemory();
  }
};

std::string StringPayload(std::size_t size) {
  qz_zenoh::String message;
  message.set_value(std::string(size, 'x'));
  return message.SerializeAsString();
}

std::string LaserScanPayload() {
  qz_zenoh::LaserScan message;
  message.set_frame_id("laser_frame_with_a_longer_name");
  for (int i = 0; i < 1081; ++i) message.add_ranges(1.0f + 0.001f * static_cast<float>(i));
  for (int i = 0; i < 1081; ++i) message.add_intensities(100.0f);
  return message.SerializeAsString();
}

std::string JointStatePayload() {
  qz_zenoh::JointState message;
  for (int i = 0; i < 12; ++i) {
    message.add_name("arm_joint_with_a_long_name_" + std::to_string(i));
    message.add_position(0.1 * i);
    message.add_velocity(0.2 * i);
    message.add_effort(0.3 * i);
  }
  return message.SerializeAsString();
}

template <typename RosT, typename ProtoT>
void Relay(benchmark::State& state, const std::string& payload) {
  const auto node = std::make_shared<LookingNode>();
  const ZenohToRosRelay<RosT, ProtoT, LookingNode> relay{node, 1};
  for (auto _ : state) relay(payload);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}

// The same body with a conversion from a wire message that stays the
// caller's: its strings and lists are copied.
template <typename RosT, typename ProtoT>
void Copying(benchmark::State& state, const std::string& payload) {
  LookingNode node;
  for (auto _ : state) {
    ProtoT wire;
    wire.ParseFromArray(payload.data(), static_cast<int>(payload.size()));
    RosT message;
    const ProtoT& kept = wire;
    ConvertToRos(kept, message, node);
    node.Publish(1, message);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}

template <typename RosT, typename ProtoT>
void Register(const std::string& name, const std::string& payload) {
  benchmark::RegisterBenchmark(("relay/" + name).c_str(), [payload](benchmark::State& state) {
    Relay<RosT, ProtoT>(state, payload);
  });
  benchmark::RegisterBenchmark(("copying/" + name).c_str(), [payload](benchmark::State& state) {
    Copying<RosT, ProtoT>(state, payload);
  });
}

}  // namespace

int main(int argc, char** argv) {
  Register<std_msgs::msg::String, qz_zenoh::String>("String_16B", StringPayload(16));
  Register<std_msgs::msg::String, qz_zenoh::String>("String_64KiB", StringPayload(65536));
  Register<std_msgs::msg::String, qz_zenoh::String>("String_1MiB", StringPayload(1 << 20));
  Register<sensor_msgs::msg::LaserScan, qz_zenoh::LaserScan>("LaserScan_1081", LaserScanPayload());
  Register<sensor_msgs::msg::JointState, qz_zenoh::JointState>("JointState_12",
                                                               JointStatePayload());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
