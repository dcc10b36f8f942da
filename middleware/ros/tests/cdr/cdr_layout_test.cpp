// Wire layout: known payloads, sizes of fixed messages, alignment of every
// kind of member, defaults, and decoding of big-endian payloads.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cdr/cdr_decoder.hpp"
#include "cdr/cdr_encoder.hpp"
#include "msg/descriptors/all.hpp"
#include "type_support_calls.hpp"

namespace
{

using qz_ros_test::Bytes;
using qz_ros_test::deserialize;
using qz_ros_test::serialize;

// Each payload starts with 00 01 00 00, the little-endian CDR header. Strings carry a 32-bit
// length that counts the trailing NUL, so "hello" has length 6 and "" has length 1; Empty still
// takes one byte. In Header, sec -2 is FE FF FF FF and nanosec 0x01020304 appears as 04 03 02 01,
// followed by "ab" with length 3.
TEST(CdrLayout, KnownPayloads)
{
  std_msgs::msg::String hello;
  hello.data = "hello";
  std_msgs::msg::Header header;
  header.stamp.sec = -2;
  header.stamp.nanosec = 0x01020304;
  header.frame_id = "ab";
  std_msgs::msg::Bool yes;
  yes.data = true;
  std_msgs::msg::Float64 one;
  one.data = 1.0;

  // The cases sit in a table so a failure prints which payload differed.
  const struct
  {
    const char * what;
    Bytes actual;
    Bytes expected;
  } cases[] = {
    {"String hello",
     serialize(hello),
     {0x00, 0x01, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o', 0x00}},
    {"empty String",
     serialize(std_msgs::msg::String{}),
     {0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
    {"Empty", serialize(std_msgs::msg::Empty{}), {0x00, 0x01, 0x00, 0x00, 0x00}},
    {"Bool true", serialize(yes), {0x00, 0x01, 0x00, 0x00, 0x01}},
    {"Float64 1.0",
     serialize(one),
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
    {"Header",
     serialize(header),
     {0x00, 0x01, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x03, 0x00, 0x00,
      0x00, 'a', 'b', 0x00}},
  };
  for (const auto & c : cases) {
    EXPECT_EQ(c.actual, c.expected) << c.what;
  }
}

// Payload size minus the 4-byte encapsulation header.
template <typename T>
std::size_t body_size(const T & message)
{
  return serialize(message).size() - 4;
}

// Fixed messages are sized without the header; for example, PoseWithCovariance is a 56-byte Pose
// plus 36 doubles, 56 + 288 = 344. For Imu with frame_id base_link: stamp 8 plus string 4 + 10
// reaches 22, padded to 24, then a quaternion and two vectors, each with a 9-double covariance: 24
// + 32 + 72 + 24 + 72 + 24 + 72 = 320, plus 4 gives 324.
TEST(CdrLayout, SizesOfFixedAndMeasuredMessages)
{
  sensor_msgs::msg::Imu imu;
  imu.header.frame_id = "base_link";
  nav_msgs::msg::Odometry odometry;
  odometry.header.frame_id = "odom";
  odometry.child_frame_id = "base_footprint";

  const struct
  {
    const char * type;
    std::size_t actual;
    std::size_t expected;
  } cases[] = {
    {"Time", body_size(builtin_interfaces::msg::Time{}), 8},
    {"Duration", body_size(builtin_interfaces::msg::Duration{}), 8},
    {"Bool", body_size(std_msgs::msg::Bool{}), 1},
    {"Empty", body_size(std_msgs::msg::Empty{}), 1},
    {"Float32", body_size(std_msgs::msg::Float32{}), 4},
    {"Float64", body_size(std_msgs::msg::Float64{}), 8},
    {"Int32", body_size(std_msgs::msg::Int32{}), 4},
    {"Int64", body_size(std_msgs::msg::Int64{}), 8},
    {"UInt8", body_size(std_msgs::msg::UInt8{}), 1},
    {"UInt32", body_size(std_msgs::msg::UInt32{}), 4},
    {"Point", body_size(geometry_msgs::msg::Point{}), 24},
    {"Vector3", body_size(geometry_msgs::msg::Vector3{}), 24},
    {"Quaternion", body_size(geometry_msgs::msg::Quaternion{}), 32},
    {"Pose", body_size(geometry_msgs::msg::Pose{}), 56},
    {"PoseWithCovariance", body_size(geometry_msgs::msg::PoseWithCovariance{}), 344},
    {"Twist", body_size(geometry_msgs::msg::Twist{}), 48},
    {"TwistWithCovariance", body_size(geometry_msgs::msg::TwistWithCovariance{}), 336},
    {"Wrench", body_size(geometry_msgs::msg::Wrench{}), 48},
    {"Transform", body_size(geometry_msgs::msg::Transform{}), 56},
    {"Gid", body_size(rmw_dds_common::msg::Gid{}), 16},
    // Whole payloads, header included, as Fast-CDR's generated code sizes them.
    {"Imu base_link", body_size(imu) + 4, 324},
    {"Odometry odom/base_footprint", body_size(odometry) + 4, 724},
    {"BatteryState empty", body_size(sensor_msgs::msg::BatteryState{}) + 4, 73},
  };
  for (const auto & c : cases) {
    EXPECT_EQ(c.actual, c.expected) << c.type;
  }
}

// Default construction zeroes every member except a quaternion's w, which is 1 wherever a
// quaternion is nested, and that 1 also reaches the wire.
TEST(CdrLayout, DefaultsAreZeroExceptQuaternionW)
{
  EXPECT_EQ(geometry_msgs::msg::Quaternion{}, (geometry_msgs::msg::Quaternion{0.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(geometry_msgs::msg::Pose{}.orientation.w, 1.0);
  EXPECT_EQ(geometry_msgs::msg::PoseStamped{}.pose.orientation.w, 1.0);
  EXPECT_EQ(geometry_msgs::msg::PoseWithCovariance{}.pose.orientation.w, 1.0);
  EXPECT_EQ(geometry_msgs::msg::Transform{}.rotation.w, 1.0);
  EXPECT_EQ(geometry_msgs::msg::TransformStamped{}.transform.rotation.w, 1.0);
  EXPECT_EQ(nav_msgs::msg::Odometry{}.pose.pose.orientation.w, 1.0);

  const sensor_msgs::msg::Imu imu;
  EXPECT_EQ(imu.orientation.w, 1.0);
  EXPECT_EQ(imu.orientation.x, 0.0);
  EXPECT_EQ(imu.orientation_covariance, (std::array<double, 9>{}));
  // On the wire: w is the fourth double after the 8-byte stamp and the
  // 5-byte empty frame_id padded to 16.
  const Bytes bytes = serialize(imu);
  double w = 0.0;
  // memcpy reads the double without relying on the buffer's alignment.
  std::memcpy(&w, bytes.data() + 4 + 16 + 24, sizeof w);
  EXPECT_EQ(w, 1.0);

  const sensor_msgs::msg::BatteryState battery;
  EXPECT_EQ(battery.voltage, 0.0f);
  EXPECT_FALSE(battery.present);
  EXPECT_TRUE(battery.cell_voltage.empty());
  // Pins these constant values, so any renumbering shows up as a failure here.
  EXPECT_EQ(sensor_msgs::msg::BatteryState::POWER_SUPPLY_TECHNOLOGY_VRLA, 8);
  EXPECT_EQ(sensor_msgs::msg::BatteryState::POWER_SUPPLY_HEALTH_SAFETY_TIMER_EXPIRE, 8);
  EXPECT_EQ(sensor_msgs::msg::Range::INFRARED, 1);
  EXPECT_EQ(sensor_msgs::msg::Range{}.variance, 0.0f);
}

// One member of every kind, laid out at the offsets the generated Fast-CDR
// code uses for the same struct.
struct Inner
{
  std::uint8_t a{};
  double b{};
  bool operator==(const Inner &) const = default;
};

// The members are chosen to exercise each alignment rule: 1-, 2-, 4- and 8-byte scalars, a fixed
// array, a sequence, a nested struct and a string. A trailing byte shows that no padding is added
// at the end.
struct EveryKind
{
  std::uint8_t u8{};
  double f64{};
  std::int64_t i64{};
  bool flag{};
  std::int32_t i32{};
  std::array<std::int16_t, 3> i16s{};
  std::vector<double> doubles;
  Inner inner;
  std::string text;
  std::uint8_t last{};
  bool operator==(const EveryKind &) const = default;
};

}  // namespace

namespace rosidl_typesupport_qz::cdr
{
// The field tuples list members in declaration order, and the offsets checked below follow that
// order.
template <>
struct MessageDescriptor<Inner>
{
  static constexpr auto fields = std::make_tuple(field("a", &Inner::a), field("b", &Inner::b));
};
template <>
struct MessageDescriptor<EveryKind>
{
  using M = EveryKind;
  static constexpr auto fields = std::make_tuple(
    field("u8", &M::u8), field("f64", &M::f64), field("i64", &M::i64), field("flag", &M::flag),
    field("i32", &M::i32), field("i16s", &M::i16s), field("doubles", &M::doubles),
    field("inner", &M::inner), field("text", &M::text), field("last", &M::last));
};
}  // namespace rosidl_typesupport_qz::cdr

namespace
{

namespace cdr = rosidl_typesupport_qz::cdr;

// Reads a T at an offset counted from the end of the 4-byte header, which is where CDR alignment
// is measured from.
template <typename T>
T at(const Bytes & payload, std::size_t body_offset)
{
  T value;
  std::memcpy(&value, payload.data() + 4 + body_offset, sizeof value);
  return value;
}

TEST(CdrLayout, AlignsEveryKindOfMemberFromTheEndOfTheHeader)
{
  EveryKind m;
  m.u8 = 0x11;
  m.f64 = 2.5;
  m.i64 = -3;
  m.flag = true;
  m.i32 = 77;
  m.i16s = {-1, 2, -3};
  m.doubles = {4.25};
  m.inner = {0x22, 5.5};
  m.last = 0x33;

  Bytes payload(cdr::serialized_size(m));
  ASSERT_EQ(cdr::encode_into(m, payload.data()), payload.size());
  // 78 body bytes, traced as follows. u8 sits at 0, then padding to 8 for f64, i64 at 16, flag at
  // 24, and padding to 28 for i32. The three int16 occupy 32 to 37, then padding to 40 for the
  // sequence count, with its double at 48. inner.a is at 56, padded to 64 for inner.b. The string
  // length 1 is at 72, its NUL at 76, and last at 77.
  ASSERT_EQ(payload.size(), 4u + 78u);
  EXPECT_EQ(at<std::uint8_t>(payload, 0), 0x11);
  EXPECT_EQ(at<double>(payload, 8), 2.5);
  EXPECT_EQ(at<std::int64_t>(payload, 16), -3);
  EXPECT_EQ(at<std::uint8_t>(payload, 24), 1);
  EXPECT_EQ(at<std::int32_t>(payload, 28), 77);
  EXPECT_EQ(at<std::int16_t>(payload, 32), -1);
  EXPECT_EQ(at<std::int16_t>(payload, 36), -3);
  EXPECT_EQ(at<std::uint32_t>(payload, 40), 1u);
  EXPECT_EQ(at<double>(payload, 48), 4.25);
  EXPECT_EQ(at<std::uint8_t>(payload, 56), 0x22);
  EXPECT_EQ(at<double>(payload, 64), 5.5);
  EXPECT_EQ(at<std::uint32_t>(payload, 72), 1u);
  EXPECT_EQ(at<std::uint8_t>(payload, 76), 0);
  EXPECT_EQ(at<std::uint8_t>(payload, 77), 0x33);
  // Every gap byte listed must be written as zero.
  for (std::size_t pad : {1u, 7u, 25u, 26u, 27u, 38u, 39u, 57u, 63u}) {
    EXPECT_EQ(at<std::uint8_t>(payload, pad), 0) << "padding at " << pad;
  }

  EveryKind decoded;
  // The same bytes must decode back to an equal struct.
  ASSERT_TRUE(cdr::decode(payload.data(), payload.size(), decoded));
  EXPECT_EQ(decoded, m);

  // An empty sequence is its count only: no padding for elements that are not there.
  m.doubles.clear();
  // With no doubles: the count takes 40 to 43, inner.a is at 44, inner.b is padded to 48, the
  // string length is at 56, the NUL at 60 and last at 61, for a total of 62.
  EXPECT_EQ(cdr::serialized_size(m), 4u + 62u);
}

// Big-endian payloads (encapsulation 00 00) are legal CDR; they decode to the
// same message.
TEST(CdrLayout, DecodesBigEndianPayloads)
{
  // Encapsulation 00 00 marks big-endian, so sec reads FF FF FF FE as -2 and nanosec reads 01 02
  // 03 04 as 0x01020304.
  const Bytes header_be = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x02,
                           0x03, 0x04, 0x00, 0x00, 0x00, 0x03, 'a',  'b',  0x00};
  std_msgs::msg::Header header;
  ASSERT_TRUE(deserialize(header_be, header));
  EXPECT_EQ(header.stamp.sec, -2);
  EXPECT_EQ(header.stamp.nanosec, 0x01020304u);
  EXPECT_EQ(header.frame_id, "ab");

  // Sequence of float32 and fixed array of float64 take the block path.
  const Bytes point_be = {0x00, 0x00, 0x00, 0x00, 0x3F, 0xF0, 0,    0,    0, 0, 0, 0, 0x40, 0x00,
                          0,    0,    0,    0,    0,    0,    0xC0, 0x08, 0, 0, 0, 0, 0,    0};
  geometry_msgs::msg::Point point;
  ASSERT_TRUE(deserialize(point_be, point));
  EXPECT_EQ(point, (geometry_msgs::msg::Point{1.0, 2.0, -3.0}));

  trajectory_msgs::msg::JointTrajectoryPoint trajectory;
  // After the header come count 2, four pad bytes to reach offset 8, two big-endian doubles, three
  // zero counts for the other sequences, then sec 5 and nanosec 6: 44 body bytes in all.
  const Bytes trajectory_be = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0,    0, 0, 0, 0x3F,
                               0xF0, 0,    0,    0,    0,    0,    0,    0x40, 0x00, 0, 0, 0, 0,
                               0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0,
                               0,    0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06};
  ASSERT_TRUE(deserialize(trajectory_be, trajectory));
  EXPECT_EQ(trajectory.positions, (std::vector<double>{1.0, 2.0}));
  EXPECT_TRUE(trajectory.effort.empty());
  EXPECT_EQ(trajectory.time_from_start.sec, 5);
  EXPECT_EQ(trajectory.time_from_start.nanosec, 6u);
}

}  // namespace
