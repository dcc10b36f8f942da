/*
 * Pins the exact protobuf bytes that the geometry conversions produce from ROS messages, and what
 * they rebuild from wire messages. Out of ROS, default messages still emit every sub-message,
 * empty or holding only w = 1, while zero scalars are omitted. Into ROS, absent sub-messages
 * become zeros, and stamped types take their stamp from a StampClock, never from the wire time.
 * FixedClock supplies that stamp and counts its reads.
 */
#include <string>

#include <gtest/gtest.h>

#include "WireBytes.hpp"
#include "conversions/GeometryConversions.hpp"

namespace QzRos2Bridge {
namespace {

using test::FixedClock;
using test::OutOfRos;
using test::ParseHex;
using test::WireHex;

// position present and empty; orientation present with only w = 1.
constexpr const char* kDefaultPose = "0A 00 12 09 21 00 00 00 00 00 00 F0 3F";

TEST(GeometryOutOfRos, DefaultMessagesCarryEverySubMessage) {
  // A default ROS pose has orientation w = 1, so the orientation sub-message is present with that
  // one field.
  EXPECT_EQ(OutOfRos<qz_zenoh::Pose>(geometry_msgs::msg::Pose{}), kDefaultPose);
  // Zero time and an empty frame id are left out, so the stamped form is just the pose behind its
  // tag and its 13-byte length (0D).
  EXPECT_EQ(OutOfRos<qz_zenoh::PoseStamped>(geometry_msgs::msg::PoseStamped{}),
            std::string("1A 0D ") + kDefaultPose);
  // The transform's translation and rotation default like a pose's position and orientation, so
  // they give the same 13 bytes.
  EXPECT_EQ(OutOfRos<qz_zenoh::TransformStamped>(geometry_msgs::msg::TransformStamped{}),
            std::string("22 0D ") + kDefaultPose);
  // Both vectors are zero, yet each is still sent as an empty sub-message.
  EXPECT_EQ(OutOfRos<qz_zenoh::Twist>(geometry_msgs::msg::Twist{}), "0A 00 12 00");
  EXPECT_EQ(OutOfRos<qz_zenoh::TwistStamped>(geometry_msgs::msg::TwistStamped{}),
            "1A 04 0A 00 12 00");
  EXPECT_EQ(OutOfRos<qz_zenoh::Wrench>(geometry_msgs::msg::Wrench{}), "0A 00 12 00");
  EXPECT_EQ(OutOfRos<qz_zenoh::WrenchStamped>(geometry_msgs::msg::WrenchStamped{}),
            "1A 04 0A 00 12 00");
  // No sub-messages: zero coordinates are simply left out.
  EXPECT_EQ(OutOfRos<qz_zenoh::Vector3>(geometry_msgs::msg::Point{}), "");
  EXPECT_EQ(OutOfRos<qz_zenoh::Quaternion>(geometry_msgs::msg::Quaternion{}),
            "21 00 00 00 00 00 00 F0 3F");
}

TEST(GeometryOutOfRos, StampAndFrameGoFirst) {
  geometry_msgs::msg::PoseStamped message;
  message.header.frame_id = "map";
  message.header.stamp.sec = 1;
  message.header.stamp.nanosec = 500000000;
  // 1 s plus 500000000 ns becomes the double 1.5 in the time field, followed by the frame id
  // bytes, then the pose.
  EXPECT_EQ(OutOfRos<qz_zenoh::PoseStamped>(message),
            std::string("09 00 00 00 00 00 00 F8 3F 12 03 6D 61 70 1A 0D ") + kDefaultPose);
}

TEST(GeometryOutOfRos, PointAndVector3ShareTheirPayload) {
  // 1.0, 2.0 and 3.0 as little-endian doubles in three fields.
  constexpr const char* k123 =
      "09 00 00 00 00 00 00 F0 3F 11 00 00 00 00 00 00 00 40 19 00 00 00 00 00 00 08 40";
  EXPECT_EQ(OutOfRos<qz_zenoh::Vector3>(geometry_msgs::msg::Point{1.0, 2.0, 3.0}), k123);
  EXPECT_EQ(OutOfRos<qz_zenoh::Vector3>(geometry_msgs::msg::Vector3{1.0, 2.0, 3.0}), k123);

  geometry_msgs::msg::Point point;
  geometry_msgs::msg::Vector3 vector;
  // In the other direction, the same wire Vector3 fills either ROS type.
  ToRos(ParseHex<qz_zenoh::Vector3>(k123), point);
  ToRos(ParseHex<qz_zenoh::Vector3>(k123), vector);
  EXPECT_EQ(point, (geometry_msgs::msg::Point{1.0, 2.0, 3.0}));
  EXPECT_EQ(vector, (geometry_msgs::msg::Vector3{1.0, 2.0, 3.0}));
}

// Absent sub-messages read as zeros: an absent quaternion gives w = 0, not
// the identity that a default ROS message holds.
TEST(GeometryIntoRos, AbsentPartsReadAsZeros) {
  const geometry_msgs::msg::Quaternion zero_rotation{0.0, 0.0, 0.0, 0.0};

  geometry_msgs::msg::Quaternion quaternion;
  // An empty payload leaves every component at 0, including w.
  ToRos(ParseHex<qz_zenoh::Quaternion>(""), quaternion);
  EXPECT_EQ(quaternion, zero_rotation);
  ToRos(ParseHex<qz_zenoh::Quaternion>("21 00 00 00 00 00 00 F0 3F"), quaternion);
  EXPECT_EQ(quaternion, (geometry_msgs::msg::Quaternion{0.0, 0.0, 0.0, 1.0}));

  geometry_msgs::msg::Pose pose;
  ToRos(ParseHex<qz_zenoh::Pose>(""), pose);
  EXPECT_EQ(pose.position, (geometry_msgs::msg::Point{0.0, 0.0, 0.0}));
  EXPECT_EQ(pose.orientation, zero_rotation);

  // pose holds position (1, 0, 0) but no orientation.
  const FixedClock clock(7, 8);
  geometry_msgs::msg::PoseStamped stamped;
  // The stamped conversion takes the clock as a third argument; this block checks only the frame
  // and the pose.
  ToRos(ParseHex<qz_zenoh::PoseStamped>("12 01 6D 1A 0B 0A 09 09 00 00 00 00 00 00 F0 3F"), stamped,
        clock);
  EXPECT_EQ(stamped.header.frame_id, "m");
  EXPECT_EQ(stamped.pose.position, (geometry_msgs::msg::Point{1.0, 0.0, 0.0}));
  EXPECT_EQ(stamped.pose.orientation, zero_rotation);

  // Built with setters rather than bytes: only the two frame ids are set, so translation and
  // rotation are absent.
  qz_zenoh::TransformStamped frames_only;
  frames_only.set_frame_id("world");
  frames_only.set_child_frame_id("arm");
  geometry_msgs::msg::TransformStamped transform;
  ToRos(frames_only, transform, clock);
  EXPECT_EQ(transform.header.frame_id, "world");
  EXPECT_EQ(transform.child_frame_id, "arm");
  EXPECT_EQ(transform.transform.translation, (geometry_msgs::msg::Vector3{0.0, 0.0, 0.0}));
  EXPECT_EQ(transform.transform.rotation, zero_rotation);
}

// The wire time is never read: the stamp is the clock's, read once.
TEST(GeometryIntoRos, StampComesFromTheClock) {
  const FixedClock clock(100, 25);
  qz_zenoh::TwistStamped twist_wire;
  // The 42.0 on the wire is ignored; the checks below expect the clock's 100 s and 25 ns.
  twist_wire.set_time(42.0);
  geometry_msgs::msg::TwistStamped twist;
  ToRos(twist_wire, twist, clock);
  EXPECT_EQ(twist.header.stamp.sec, 100);
  EXPECT_EQ(twist.header.stamp.nanosec, 25u);

  qz_zenoh::WrenchStamped wrench_wire;
  wrench_wire.set_time(42.0);
  geometry_msgs::msg::WrenchStamped wrench;
  ToRos(wrench_wire, wrench, clock);
  EXPECT_EQ(wrench.header.stamp.sec, 100);
  // Two conversions give two reads: the clock is consulted once per stamped message.
  EXPECT_EQ(clock.reads(), 2);
}

}  // namespace
}  // namespace QzRos2Bridge
