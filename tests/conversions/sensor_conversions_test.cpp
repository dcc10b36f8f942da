/*
 * Pins the protobuf bytes and ROS values produced by the sensor, odometry and trajectory
 * conversions. It covers default sub-messages, time_from_start as double seconds and the range it
 * accepts, and the truncation of the wire's uint32 fields into ROS uint8 fields. It also covers
 * ROS fields with no wire counterpart, which are dropped, and lists copied with their own lengths.
 * Stamped types read their stamp from a FixedClock; the trajectory point takes none.
 */
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WireBytes.hpp"
#include "conversions/SensorConversions.hpp"

namespace QzRos2Bridge {
namespace {

using test::FixedClock;
using test::OutOfRos;
using test::ParseHex;
using test::WireHex;

TEST(SensorOutOfRos, DefaultMessagesCarryEverySubMessage) {
  // Orientation is sent holding only w = 1, and both vectors as empty sub-messages; zero
  // covariances add nothing.
  EXPECT_EQ(OutOfRos<qz_zenoh::Imu>(sensor_msgs::msg::Imu{}),
            "1A 09 21 00 00 00 00 00 00 F0 3F 22 00 2A 00");
  // The pose carries the default-pose bytes and the twist two empty vectors; frame ids, time and
  // covariances are absent.
  EXPECT_EQ(OutOfRos<qz_zenoh::Odometry>(nav_msgs::msg::Odometry{}),
            "22 0D 0A 00 12 09 21 00 00 00 00 00 00 F0 3F 2A 04 0A 00 12 00");
}

TEST(TrajectoryOutOfRos, TimeFromStartIsSecondsAsDouble) {
  trajectory_msgs::msg::JointTrajectoryPoint point;
  point.positions = {1.0};
  point.time_from_start.sec = 1;
  point.time_from_start.nanosec = 500000000;
  // The positions list holding 1.0 comes first; then 1 s plus 500000000 ns becomes 1.5 seconds in
  // a double.
  EXPECT_EQ(OutOfRos<qz_zenoh::JointTrajectoryPoint>(point),
            "0A 08 00 00 00 00 00 00 F0 3F 29 00 00 00 00 00 00 F8 3F");
}

TEST(TrajectoryIntoRos, SplitsTimeFromStartWithoutTheClock) {
  qz_zenoh::JointTrajectoryPoint wire;
  // Negative seconds split with a floor: -0.5 becomes -1 s plus 500000000 ns, so the nanoseconds
  // stay non-negative.
  wire.set_time_from_start(-0.5);
  trajectory_msgs::msg::JointTrajectoryPoint point;
  // No clock argument, since a trajectory point has no header to stamp.
  ToRos(wire, point);
  EXPECT_EQ(point.time_from_start.sec, -1);
  EXPECT_EQ(point.time_from_start.nanosec, 500000000u);
}

TEST(TrajectoryIntoRos, RefusesTimeFromStartWithoutDurationForm) {
  // Infinity and NaN have no whole seconds, and 4294967296 (2^32) lies beyond what the int32
  // seconds field holds; each must throw out_of_range.
  for (double seconds : {std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 4294967296.0}) {
    SCOPED_TRACE(seconds);
    qz_zenoh::JointTrajectoryPoint wire;
    wire.set_time_from_start(seconds);
    trajectory_msgs::msg::JointTrajectoryPoint point;
    EXPECT_THROW(ToRos(wire, point), std::out_of_range);
  }
}

// Narrow ROS fields keep the low 8 bits of the wire's uint32.
TEST(SensorIntoRos, EightBitFieldsKeepLowBits) {
  const FixedClock clock(0, 0);
  struct Case {
    std::uint32_t wire;
    std::uint8_t ros;
  };
  // Only the low byte survives: 300 is 0x12C, so 44 remains; 256 gives 0 and 0xFFFFFFFF gives 255.
  for (const Case& c : {Case{300, 44}, Case{255, 255}, Case{256, 0}, Case{0xFFFFFFFFu, 255}}) {
    SCOPED_TRACE(c.wire);
    qz_zenoh::BatteryState battery_wire;
    battery_wire.set_power_supply_status(c.wire);
    battery_wire.set_power_supply_health(c.wire);
    battery_wire.set_power_supply_technology(c.wire);
    sensor_msgs::msg::BatteryState battery;
    ToRos(battery_wire, battery, clock);
    EXPECT_EQ(battery.power_supply_status, c.ros);
    EXPECT_EQ(battery.power_supply_health, c.ros);
    EXPECT_EQ(battery.power_supply_technology, c.ros);

    qz_zenoh::Range range_wire;
    range_wire.set_radiation_type(c.wire);
    sensor_msgs::msg::Range range;
    ToRos(range_wire, range, clock);
    EXPECT_EQ(range.radiation_type, c.ros);
  }

  sensor_msgs::msg::BatteryState battery;
  // The same truncation applies when the value arrives as raw bytes, expecting the 44 of the 300
  // case.
  ToRos(ParseHex<qz_zenoh::BatteryState>("48 AC 02"), battery, clock);
  EXPECT_EQ(battery.power_supply_status, 44);
}

TEST(SensorOutOfRos, EightBitFieldsAreWidened) {
  sensor_msgs::msg::BatteryState battery;
  battery.power_supply_status = 200;
  battery.power_supply_health = 255;
  battery.power_supply_technology = 1;
  qz_zenoh::BatteryState battery_wire;
  // The uint8 values widen to the wire's uint32 unchanged, including 255.
  ToProto(battery, battery_wire);
  EXPECT_EQ(battery_wire.power_supply_status(), 200u);
  EXPECT_EQ(battery_wire.power_supply_health(), 255u);
  EXPECT_EQ(battery_wire.power_supply_technology(), 1u);

  sensor_msgs::msg::Range range;
  range.radiation_type = 200;
  // 200 is above 127, so its varint takes two bytes after the field tag.
  EXPECT_EQ(OutOfRos<qz_zenoh::Range>(range), "18 C8 01");
}

// BatteryState and JointState have a wire `time` but no `frame_id`.
TEST(SensorOutOfRos, FrameIdWithoutWireFieldIsDropped) {
  sensor_msgs::msg::BatteryState battery;
  battery.header.frame_id = "base";
  // Only the frame id is set and it has nowhere to go, so the payload is empty.
  EXPECT_EQ(OutOfRos<qz_zenoh::BatteryState>(battery), "");

  sensor_msgs::msg::JointState joints;
  joints.header.frame_id = "base";
  joints.header.stamp.sec = 2;
  // The 2 s stamp survives as time 2.0 while the frame id is dropped.
  EXPECT_EQ(OutOfRos<qz_zenoh::JointState>(joints), "09 00 00 00 00 00 00 00 40");
}

// Covariances and Range's variance have no wire field: they never change the payload.
TEST(SensorOutOfRos, FieldsWithoutWireCounterpartAreDropped) {
  sensor_msgs::msg::Imu imu;
  imu.orientation_covariance.fill(-1.0);
  imu.angular_velocity_covariance.fill(2.0);
  imu.linear_acceleration_covariance.fill(3.0);
  // Compared against the default message's bytes rather than against literal hex.
  EXPECT_EQ(OutOfRos<qz_zenoh::Imu>(imu), OutOfRos<qz_zenoh::Imu>(sensor_msgs::msg::Imu{}));

  nav_msgs::msg::Odometry odometry;
  odometry.pose.covariance.fill(0.5);
  odometry.twist.covariance.fill(0.25);
  EXPECT_EQ(OutOfRos<qz_zenoh::Odometry>(odometry),
            OutOfRos<qz_zenoh::Odometry>(nav_msgs::msg::Odometry{}));

  sensor_msgs::msg::Range range;
  range.variance = 0.5f;
  EXPECT_EQ(OutOfRos<qz_zenoh::Range>(range), "");
}

TEST(SensorIntoRos, EmptyImuHasZeroRotationAndStamp) {
  const FixedClock clock(5, 6);
  sensor_msgs::msg::Imu imu;
  // An empty payload gives an empty frame id, an all-zero rotation rather than w = 1, zero
  // covariances, and the stamp from the clock.
  ToRos(ParseHex<qz_zenoh::Imu>(""), imu, clock);
  EXPECT_EQ(imu.header.stamp.sec, 5);
  EXPECT_EQ(imu.header.stamp.nanosec, 6u);
  EXPECT_EQ(imu.header.frame_id, "");
  EXPECT_EQ(imu.orientation, (geometry_msgs::msg::Quaternion{0.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(imu.angular_velocity, (geometry_msgs::msg::Vector3{0.0, 0.0, 0.0}));
  EXPECT_EQ(imu.linear_acceleration, (geometry_msgs::msg::Vector3{0.0, 0.0, 0.0}));
  const std::array<double, 9> zeros{};
  EXPECT_EQ(imu.orientation_covariance, zeros);
  EXPECT_EQ(imu.angular_velocity_covariance, zeros);
  EXPECT_EQ(imu.linear_acceleration_covariance, zeros);
  // One read for one conversion.
  EXPECT_EQ(clock.reads(), 1);
}

TEST(SensorIntoRos, OdometryWithoutPoseAndTwistIsAllZero) {
  const FixedClock clock(0, 0);
  qz_zenoh::Odometry wire;
  wire.set_frame_id("odom");
  wire.set_child_frame_id("base_footprint");
  // The wire time of 12.5 is ignored; the clock gives 0 s and 0 ns, the same as the default
  // expected header.
  wire.set_time(12.5);
  nav_msgs::msg::Odometry odometry;
  ToRos(wire, odometry, clock);

  nav_msgs::msg::Odometry expected;
  expected.header.frame_id = "odom";
  expected.child_frame_id = "base_footprint";
  // A default ROS quaternion has w = 1, but the absent wire pose reads as zeros, so the
  // expectation clears w.
  expected.pose.pose.orientation.w = 0.0;
  EXPECT_EQ(odometry, expected);
}

// Lists are copied whole and independently; nothing compares their lengths.
TEST(SensorIntoRos, ListsKeepTheirOwnLengths) {
  const FixedClock clock(0, 0);
  qz_zenoh::JointState joints_wire;
  for (const char* name : {"a", "", "c"}) {
    // The empty middle name is kept as its own entry.
    joints_wire.add_name(name);
  }
  joints_wire.add_position(1.0);
  joints_wire.add_position(2.0);
  sensor_msgs::msg::JointState joints;
  ToRos(joints_wire, joints, clock);
  EXPECT_EQ(joints.name, (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(joints.position, (std::vector<double>{1.0, 2.0}));
  EXPECT_TRUE(joints.velocity.empty());
  EXPECT_TRUE(joints.effort.empty());

  qz_zenoh::LaserScan scan_wire;
  scan_wire.add_ranges(1.0f);
  scan_wire.add_ranges(2.0f);
  scan_wire.add_ranges(3.0f);
  scan_wire.add_intensities(9.0f);
  sensor_msgs::msg::LaserScan scan;
  ToRos(scan_wire, scan, clock);
  EXPECT_EQ(scan.ranges, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(scan.intensities, (std::vector<float>{9.0f}));

  qz_zenoh::JointTrajectoryPoint point_wire;
  point_wire.add_velocities(4.0);
  point_wire.add_effort(5.0);
  point_wire.add_effort(6.0);
  trajectory_msgs::msg::JointTrajectoryPoint point;
  // Accelerations have no entries on the wire and come back empty, not sized to match the other
  // lists.
  ToRos(point_wire, point);
  EXPECT_TRUE(point.positions.empty());
  EXPECT_EQ(point.velocities, (std::vector<double>{4.0}));
  EXPECT_TRUE(point.accelerations.empty());
  EXPECT_EQ(point.effort, (std::vector<double>{5.0, 6.0}));
}

TEST(SensorOutOfRos, ListsArePackedInOrder) {
  sensor_msgs::msg::LaserScan scan;
  scan.ranges = {1.0f, 2.0f};
  // The floats are packed into one length-delimited field of 8 bytes: two 4-byte little-endian
  // values.
  EXPECT_EQ(OutOfRos<qz_zenoh::LaserScan>(scan), "52 08 00 00 80 3F 00 00 00 40");

  sensor_msgs::msg::JointState joints;
  joints.name = {"a", "", "b"};
  // Strings are not packed: each name is its own entry, and the empty one is encoded with length
  // 0.
  EXPECT_EQ(OutOfRos<qz_zenoh::JointState>(joints), "12 01 61 12 00 12 01 62");
}

}  // namespace
}  // namespace QzRos2Bridge
