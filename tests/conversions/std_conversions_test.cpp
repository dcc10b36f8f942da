/*
 * Checks the std_msgs conversions both ways against exact protobuf bytes. ToRos reads a wire
 * message parsed from hex text, and ToProto fills one whose serialised bytes are compared as hex.
 * Narrowing, sign extension, bit-exact floats, nonzero booleans, the empty message and unchecked
 * string bytes each have their own test.
 */
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "WireBytes.hpp"
#include "conversions/StdConversions.hpp"

namespace QzRos2Bridge {
namespace {

using test::Bits;
using test::FloatFromBits;
using test::ParseHex;
using test::WireHex;

struct UInt8Case {
  const char* payload;
  std::uint8_t data;
};

TEST(UInt8Conversion, KeepsLowEightBitsIntoRos) {
  // Each payload is field 1 as a varint. "08 AC 02" decodes to 300, and only its low byte, 300 -
  // 256 = 44, reaches the ROS field. The empty payload leaves the field unset, which reads as 0.
  const UInt8Case cases[] = {
      {"", 0},
      {"08 FF 01", 255},
      {"08 80 02", 0},             // 256
      {"08 AC 02", 44},            // 300
      {"08 FF FF FF FF 0F", 255},  // 2^32 - 1
  };
  for (const UInt8Case& c : cases) {
    SCOPED_TRACE(c.payload);
    std_msgs::msg::UInt8 message;
    ToRos(ParseHex<qz_zenoh::UInt8>(c.payload), message);
    EXPECT_EQ(message.data, c.data);
  }
}

TEST(UInt8Conversion, ZeroExtendsOutOfRos) {
  std_msgs::msg::UInt8 message;
  message.data = 200;
  qz_zenoh::UInt8 wire;
  ToProto(message, wire);
  // 200 needs two varint bytes: its low seven bits, 72, with the continuation bit set give C8, and
  // 200 >> 7 = 1 gives 01.
  EXPECT_EQ(WireHex(wire), "08 C8 01");
}

// Floating-point values travel bit for bit; -0.0 and NaN are not "unset".
template <typename RosT, typename ProtoT, typename BitsT>
void ExpectBitsSurviveBothWays(BitsT bits) {
  SCOPED_TRACE(::testing::Message() << std::hex << bits);
  RosT out_of_ros;
  // memcpy puts the listed bit pattern into data directly, so the sign of zero and any NaN payload
  // bits start out exactly as given.
  std::memcpy(&out_of_ros.data, &bits, sizeof bits);
  ProtoT wire;
  ToProto(out_of_ros, wire);
  ProtoT received;
  // The round trip goes through serialised bytes, so parsing, not only the in-memory copy, has to
  // keep the bits.
  ASSERT_TRUE(received.ParseFromString(wire.SerializeAsString()));
  RosT into_ros;
  ToRos(received, into_ros);
  EXPECT_EQ(Bits(into_ros.data), bits);
}

TEST(FloatConversion, KeepsNegativeZeroAndNanPayloadsBothWays) {
  for (std::uint32_t bits : {0x80000000u, 0x7FC00000u, 0xFFC00001u, 0x7F800000u}) {
    ExpectBitsSurviveBothWays<std_msgs::msg::Float32, qz_zenoh::Float32>(bits);
  }
  for (std::uint64_t bits : {0x8000000000000000ull, 0x7FF8000000000001ull, 0xFFF0000000000000ull}) {
    ExpectBitsSurviveBothWays<std_msgs::msg::Float64, qz_zenoh::Float64>(bits);
  }
}

TEST(FloatConversion, NanOnTheWireHasItsOwnBytes) {
  std_msgs::msg::Float32 message;
  message.data = FloatFromBits(0x7FC00000u);
  qz_zenoh::Float32 wire;
  ToProto(message, wire);
  // Tag 0D is field 1 with the fixed 32-bit wire type; the float's bits 0x7FC00000 follow in
  // little-endian order.
  EXPECT_EQ(WireHex(wire), "0D 00 00 C0 7F");
}

TEST(IntConversion, NegativeValuesUseTheFullVarint) {
  std_msgs::msg::Int32 message;
  message.data = -1;
  qz_zenoh::Int32 wire;
  ToProto(message, wire);
  // Protobuf sign-extends a negative int32 to 64 bits, so -1 takes ten varint bytes.
  EXPECT_EQ(WireHex(wire), "08 FF FF FF FF FF FF FF FF FF 01");

  std_msgs::msg::Int32 back;
  ToRos(ParseHex<qz_zenoh::Int32>("08 FF FF FF FF FF FF FF FF FF 01"), back);
  EXPECT_EQ(back.data, -1);
}

TEST(BoolConversion, AnyNonZeroVarintReadsAsTrue) {
  std_msgs::msg::Bool message;
  ToRos(ParseHex<qz_zenoh::Bool>("08 02"), message);
  EXPECT_TRUE(message.data);
}

TEST(EmptyConversion, GoesOutAsZeroBytes) {
  qz_zenoh::Empty wire;
  ToProto(std_msgs::msg::Empty{}, wire);
  EXPECT_EQ(wire.SerializeAsString(), "");
}

// Strings are not checked here: ill-formed UTF-8 still goes out unchanged
// (the protobuf runtime only logs it) and only fails on parsing.
TEST(StringConversion, CopiesBytesUnchecked) {
  std_msgs::msg::String message;
  message.data = std::string("a\xFF\0b", 4);
  qz_zenoh::String wire;
  ToProto(message, wire);
  EXPECT_EQ(wire.value(), message.data);

  std_msgs::msg::String back;
  ToRos(wire, back);
  EXPECT_EQ(back.data, message.data);
}

}  // namespace
}  // namespace QzRos2Bridge
