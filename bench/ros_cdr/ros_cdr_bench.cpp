// ns per message and bytes per second for encoding and decoding typical
// messages with our codec ("qz") and, for reference, with the Fast-CDR code
// fastddsgen generates ("fastcdr"), both through their DDS type support into
// a preallocated payload buffer, as a DataWriter/DataReader would use them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "nav_msgs/msg/odometry.hpp"
#include "sensor_msgs/msg/imu.hpp"
#include "sensor_msgs/msg/joint_state.hpp"
#include "sensor_msgs/msg/laser_scan.hpp"

#if QZ_BENCH_WITH_FASTCDR
#include <fastdds/rtps/common/SerializedPayload.h>
#include "oracle_conversions.hpp"
#endif

namespace
{

// Every message gets the same stamp from this helper; only the frame name differs, which changes
// the encoded string length per message.
std_msgs::msg::Header header(const char * frame)
{
  std_msgs::msg::Header h;
  h.stamp.sec = 1765870000;
  h.stamp.nanosec = 123456789;
  h.frame_id = frame;
  return h;
}

sensor_msgs::msg::Imu make_imu()
{
  sensor_msgs::msg::Imu m;
  m.header = header("imu_link");
  m.orientation = {0.1, 0.2, 0.3, 0.9};
  m.angular_velocity = {0.01, -0.02, 0.03};
  m.linear_acceleration = {0.1, 0.05, 9.81};
  // The chained assignment gives all three 3x3 covariances the same values: 0, 0.001, up to 0.008
  // at i = 8.
  for (std::size_t i = 0; i < 9; ++i) {
    m.orientation_covariance[i] = m.angular_velocity_covariance[i] =
      m.linear_acceleration_covariance[i] = 0.001 * static_cast<double>(i);
  }
  return m;
}

nav_msgs::msg::Odometry make_odometry()
{
  nav_msgs::msg::Odometry m;
  m.header = header("odom");
  m.child_frame_id = "base_link";
  m.pose.pose.position = {1.0, 2.0, 0.0};
  m.twist.twist.linear = {0.5, 0.0, 0.0};
  // The 36 entries are a 6x6 covariance: 0.00, 0.01, up to 0.35, the same in pose and twist.
  for (std::size_t i = 0; i < 36; ++i) {
    m.pose.covariance[i] = m.twist.covariance[i] = 0.01 * static_cast<double>(i);
  }
  return m;
}

sensor_msgs::msg::LaserScan make_laser_scan()
{
  sensor_msgs::msg::LaserScan m;
  m.header = header("laser");
  m.angle_min = -2.356f;
  m.angle_max = 2.356f;
  m.angle_increment = 0.00436f;
  m.range_min = 0.02f;
  m.range_max = 30.0f;
  // 1081 ranges and 1081 intensities make this the largest of the four messages: ranges run 1.000
  // to 2.080, and intensities cycle 0 to 255 by i % 256.
  m.ranges.resize(1081);
  m.intensities.resize(1081);
  for (std::size_t i = 0; i < 1081; ++i) {
    m.ranges[i] = 1.0f + 0.001f * static_cast<float>(i);
    m.intensities[i] = static_cast<float>(i % 256);
  }
  return m;
}

sensor_msgs::msg::JointState make_joint_state()
{
  sensor_msgs::msg::JointState m;
  m.header = header("base_link");
  for (int i = 0; i < 20; ++i) {
    // Four parallel 20-entry vectors: names joint_1 to joint_20, positions 0.0 to 1.9, velocities
    // 0.00 to 0.19, efforts 1 to 20.
    m.name.push_back("joint_" + std::to_string(i + 1));
    m.position.push_back(0.1 * i);
    m.velocity.push_back(0.01 * i);
    m.effort.push_back(1.0 + i);
  }
  return m;
}

template<typename T>
void qz_encode(benchmark::State & state, const T & message)
{
  const auto & ts = rosidl_typesupport_qz::get_message_type_support<T>();
  // The buffer is sized once from max_serialized_size, so the timed loop only writes and never
  // allocates.
  std::vector<std::uint8_t> buffer(ts.max_serialized_size(&message));
  std::size_t written = 0;
  // written keeps the size from the last iteration, and every iteration encodes the same message;
  // bytes per second is iterations times that size.
  for (auto _ : state) {
    written = ts.serialize_to(&message, buffer.data(), buffer.size());
    // DoNotOptimize and ClobberMemory make the written bytes count as used, so the compiler cannot
    // drop the encoding.
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}

template<typename T>
void qz_decode(benchmark::State & state, const T & message)
{
  const auto & ts = rosidl_typesupport_qz::get_message_type_support<T>();
  std::vector<std::uint8_t> bytes;
  // The message is encoded once, outside the loop, so only deserialize is timed; the same decoded
  // object is filled on every iteration.
  ts.serialize(&message, bytes);
  T decoded;
  for (auto _ : state) {
    const bool ok = ts.deserialize(bytes.data(), bytes.size(), &decoded);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

#if QZ_BENCH_WITH_FASTCDR
using eprosima::fastrtps::rtps::SerializedPayload_t;

template<typename T>
void fastcdr_encode(benchmark::State & state, const T & message)
{
  // The conversion to the generated type happens before timing, so only Fast-CDR serialization is
  // measured.
  auto reference = qz_ros_oracle::to_oracle(message);
  typename qz_ros_oracle::OracleOf<T>::pubsub type;
  SerializedPayload_t payload(type.getSerializedSizeProvider(&reference)());
  for (auto _ : state) {
    // The length goes back to zero so each pass starts from an empty payload, and after the loop
    // payload.length holds one message's size.
    payload.length = 0;
    type.serialize(&reference, &payload);
    benchmark::DoNotOptimize(payload.data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.length));
}

template<typename T>
void fastcdr_decode(benchmark::State & state, const T & message)
{
  auto reference = qz_ros_oracle::to_oracle(message);
  typename qz_ros_oracle::OracleOf<T>::pubsub type;
  SerializedPayload_t payload(type.getSerializedSizeProvider(&reference)());
  // The payload is filled once here, and every iteration decodes this same payload.
  type.serialize(&reference, &payload);
  decltype(reference) decoded;
  for (auto _ : state) {
    const bool ok = type.deserialize(&payload, &decoded);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.length));
}
#endif

template<typename T>
void register_message(const char * name, const T & message)
{
  const std::string n = name;
  // The lambda captures the message by value, so each benchmark owns a copy that outlives this
  // call; names read like "Imu/encode/qz".
  benchmark::RegisterBenchmark((n + "/encode/qz").c_str(), [message](benchmark::State & s) {qz_encode(s, message);});
#if QZ_BENCH_WITH_FASTCDR
  benchmark::RegisterBenchmark((n + "/encode/fastcdr").c_str(),
    [message](benchmark::State & s) {fastcdr_encode(s, message);});
#endif
  benchmark::RegisterBenchmark((n + "/decode/qz").c_str(), [message](benchmark::State & s) {qz_decode(s, message);});
#if QZ_BENCH_WITH_FASTCDR
  benchmark::RegisterBenchmark((n + "/decode/fastcdr").c_str(),
    [message](benchmark::State & s) {fastcdr_decode(s, message);});
#endif
}

}  // namespace

int main(int argc, char ** argv)
{
  // All benchmarks are registered before Initialize, so command-line filters such as
  // --benchmark_filter can select among them.
  register_message("Imu", make_imu());
  register_message("Odometry", make_odometry());
  register_message("LaserScan_1081", make_laser_scan());
  register_message("JointState_20", make_joint_state());
  benchmark::Initialize(&argc, argv);
  // Leftover arguments the library did not consume end the run with status 1 before anything is
  // measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
