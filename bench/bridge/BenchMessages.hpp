/*
 * Builds each of the three benchmark payloads in two forms, a ROS message and its protobuf
 * counterpart, from one sequence number, and reads that number back from either form. Each case
 * struct bundles the two types with a display name and the ROS type name under the same static
 * names, so code given one case type can build and read both forms alike. Only the sequence text
 * changes from message to message; every other field is a constant.
 */
#pragma once
// The three benchmark messages on both sides of the bridge. Each carries its
// sequence number in a text field the bridge copies unchanged (String's value,
// the header's frame_id), so a receiver can tell which send it answers.

#include <cstdint>
#include <cstdio>
#include <string>

#include <sensor_msgs/msg/imu.hpp>
#include <sensor_msgs/msg/laser_scan.hpp>
#include <std_msgs/msg/string.hpp>

#include "qz_zenoh_shared/data_messages.pb.h"

namespace qz_bench {

// Writes "s" and then the number zero-padded to 15 digits, so seq 42 gives "s000000000000042". The
// buffer holds those 16 characters plus the terminator, and snprintf cuts off anything longer.
inline std::string SeqText(std::uint64_t seq) {
  char text[17];
  std::snprintf(text, sizeof text, "s%015llu", static_cast<unsigned long long>(seq));
  return text;  // 16 bytes: the "String of 16 bytes" case
}
// Drops the first character and parses the rest as decimal, so "s000000000000042" gives 42. Text
// of 0 or 1 characters gives 0, and a rest that is not a number makes std::stoull throw.
inline std::uint64_t SeqOf(const std::string& text) {
  return text.size() > 1 ? std::stoull(text.substr(1)) : 0;
}

// The number of range readings in each LaserScan, the same in both forms.
constexpr int kLaserRanges = 1081;

struct StringCase {
  using Ros = std_msgs::msg::String;
  using Proto = qz_zenoh::String;
  static constexpr const char* kName = "String (16 B)";
  static constexpr const char* kType = "std_msgs/msg/String";
  static Ros MakeRos(std::uint64_t seq) { Ros m; m.data = SeqText(seq); return m; }
  static Proto MakeProto(std::uint64_t seq) { Proto m; m.set_value(SeqText(seq)); return m; }
  static std::uint64_t Seq(const Ros& m) { return SeqOf(m.data); }
  static std::uint64_t Seq(const Proto& m) { return SeqOf(m.value()); }
};

struct ImuCase {
  using Ros = sensor_msgs::msg::Imu;
  using Proto = qz_zenoh::Imu;
  static constexpr const char* kName = "Imu";
  static constexpr const char* kType = "sensor_msgs/msg/Imu";
  static Ros MakeRos(std::uint64_t seq) {
    Ros m;
    m.header.frame_id = SeqText(seq);
    m.header.stamp.sec = 1700000000;
    m.orientation.x = 0.1; m.orientation.y = 0.2; m.orientation.z = 0.3; m.orientation.w = 0.9;
    m.angular_velocity.x = 0.01; m.angular_velocity.z = -0.02;
    m.linear_acceleration.z = 9.81;
    return m;
  }
  // The protobuf form holds the time as one double, while the ROS header has a stamp, so the two
  // forms are filled separately rather than converted.
  static Proto MakeProto(std::uint64_t seq) {
    Proto m;
    m.set_time(1700000000.5);
    m.set_frame_id(SeqText(seq));
    auto* q = m.mutable_orientation(); q->set_x(0.1); q->set_y(0.2); q->set_z(0.3); q->set_w(0.9);
    auto* w = m.mutable_angular_velocity(); w->set_x(0.01); w->set_z(-0.02);
    m.mutable_linear_acceleration()->set_z(9.81);
    return m;
  }
  static std::uint64_t Seq(const Ros& m) { return SeqOf(m.header.frame_id); }
  static std::uint64_t Seq(const Proto& m) { return SeqOf(m.frame_id()); }
};

struct LaserScanCase {
  using Ros = sensor_msgs::msg::LaserScan;
  using Proto = qz_zenoh::LaserScan;
  static constexpr const char* kName = "LaserScan (1081)";
  static constexpr const char* kType = "sensor_msgs/msg/LaserScan";
  static Ros MakeRos(std::uint64_t seq) {
    Ros m;
    m.header.frame_id = SeqText(seq);
    m.angle_min = -2.35f; m.angle_max = 2.35f; m.angle_increment = 0.00436f;
    m.range_min = 0.02f; m.range_max = 30.0f;
    m.ranges.resize(kLaserRanges);
    // Fills ranges with 1.000, 1.001, and so on up to 2.080 at index 1080. MakeProto uses the same
    // values.
    for (int i = 0; i < kLaserRanges; ++i) m.ranges[static_cast<std::size_t>(i)] = 1.0f + 0.001f * static_cast<float>(i);
    return m;
  }
  static Proto MakeProto(std::uint64_t seq) {
    Proto m;
    m.set_frame_id(SeqText(seq));
    m.set_angle_min(-2.35f); m.set_angle_max(2.35f); m.set_angle_increment(0.00436f);
    m.set_range_min(0.02f); m.set_range_max(30.0f);
    for (int i = 0; i < kLaserRanges; ++i) m.add_ranges(1.0f + 0.001f * static_cast<float>(i));
    return m;
  }
  static std::uint64_t Seq(const Ros& m) { return SeqOf(m.header.frame_id); }
  static std::uint64_t Seq(const Proto& m) { return SeqOf(m.frame_id()); }
};

}  // namespace qz_bench
