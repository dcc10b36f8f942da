// The generated wire classes, checked byte for byte against what the peer
// expects. A wrong field number, type, name or message order shows up here.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/generated_message_reflection.h>
#include <gtest/gtest.h>

#include "qz_test_support/hex.hpp"
#include "qz_zenoh_shared/control_messages.pb.h"
#include "qz_zenoh_shared/data_messages.pb.h"

namespace {

using qz_test_support::to_hex;
using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string FromBytes(const Bytes& b) { return std::string(b.begin(), b.end()); }

// head is taken by value so calls nest, each appending its tail to the previous result.
Bytes Concat(Bytes head, const std::string& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Pre-filling out with junk checks that SerializeToString replaces the string's contents rather
// than appending to them.
std::string Serialize(const google::protobuf::Message& m) {
  std::string out = "stale contents that must be replaced";
  EXPECT_TRUE(m.SerializeToString(&out));
  return out;
}

template <typename M>
bool Parse(M& m, const Bytes& bytes) {
  return m.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

// memcpy carries the exact bit pattern into the float, so a chosen NaN payload reaches the field
// unchanged.
float FloatFromBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Serialization: each message built in code must give exactly these bytes.
struct SerializeCase {
  const char* name;
  // serialize builds one message and returns its encoding; both sides are hex-formatted so a
  // mismatch shows byte by byte.
  std::function<std::string()> serialize;
  Bytes expected;
};

// Its 36 characters give the length byte 0x24 after key 0x22 in the BridgeInfo case.
const std::string kBridgeId = "0f8fad5b-d9cb-469f-a165-70867728950e";

std::vector<SerializeCase> SerializeCases() {
  return {
      {"BridgeInfo as the bridge fills it (47 bytes)",
       [] {
         // 0x08 0x01 is field 1 as a varint holding 1; minor 0 is the default and omitted; 0x1A is
         // field 3 with length 5, and 0x22 is field 4 with length 36, for 2 + 2 + 5 + 2 + 36 = 47
         // bytes.
         qz_zenoh::BridgeInfo m;
         m.set_protocol_version_major(1);
         m.set_protocol_version_minor(0);
         m.set_bridge_version("0.1.0");
         m.set_bridge_id(kBridgeId);
         return Serialize(m);
       },
       Concat(Concat({0x08, 0x01, 0x1A, 0x05}, "0.1.0"), std::string("\x22\x24") + kBridgeId)},
      {"no-handler reply (16 bytes)",
       [] {
         // 0x08 0x05 is request_id 5, 0x10 0x04 carries the internal-error status as enum value 4
         // in field 2, and 0x22 0x0A gives error_message its 10 bytes, 16 in all.
         qz_zenoh::ControlResponse m;
         m.set_request_id(5);
         m.set_status(qz_zenoh::CONTROL_STATUS_INTERNAL_ERROR);
         m.set_error_message("no handler");
         return Serialize(m);
       },
       Concat({0x08, 0x05, 0x10, 0x04, 0x22, 0x0A}, "no handler")},
      {"all-default success reply is empty",
       [] {
         // The empty result holds only because CONTROL_STATUS_SUCCESS is the enum's zero value,
         // which is not written.
         qz_zenoh::ControlResponse m;
         m.set_status(qz_zenoh::CONTROL_STATUS_SUCCESS);
         return Serialize(m);
       },
       {}},
      {"request id above 2^31 stays unsigned",
       [] {
         // As unsigned varints 2^32 − 1 takes FF FF FF FF 0F and 2^31 takes 80 80 80 80 08, five
         // bytes each; a signed 32-bit field would sign-extend 2^31 to ten bytes.
         qz_zenoh::ControlRemovePublisher m;
         m.set_request_id(4294967295u);
         m.set_publisher_id(2147483648u);
         return Serialize(m);
       },
       {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x10, 0x80, 0x80, 0x80, 0x80, 0x08}},
      {"Float64 -0.0 is written",
       [] {
         // Key 0x09 is field 1 with the 64-bit wire type; the eight bytes are little-endian, so
         // only the sign bit in the last byte is set. The zero test is on the bit pattern, so −0.0
         // is written while +0.0 in the next case is not.
         qz_zenoh::Float64 m;
         m.set_value(-0.0);
         return Serialize(m);
       },
       {0x09, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {"Float64 +0.0 is the default",
       [] {
         qz_zenoh::Float64 m;
         m.set_value(0.0);
         return Serialize(m);
       },
       {}},
      {"Float32 NaN 0x7FC00000 is written",
       [] {
         // Key 0x0D is field 1 with the 32-bit wire type, followed by the four bytes of the
         // pattern little-endian.
         qz_zenoh::Float32 m;
         m.set_value(FloatFromBits(0x7FC00000u));
         return Serialize(m);
       },
       {0x0D, 0x00, 0x00, 0xC0, 0x7F}},
      {"Bool true",
       [] {
         qz_zenoh::Bool m;
         m.set_value(true);
         return Serialize(m);
       },
       {0x08, 0x01}},
      {"Bool false is the default",
       [] {
         qz_zenoh::Bool m;
         m.set_value(false);
         return Serialize(m);
       },
       {}},
      {"Int32 -1 takes 11 bytes",
       [] {
         // A negative int32 is sign-extended to 64 bits before varint encoding, giving ten value
         // bytes after the key.
         qz_zenoh::Int32 m;
         m.set_value(-1);
         return Serialize(m);
       },
       {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
      {"LaserScan ranges are packed floats",
       [] {
         // Key 0x52 is (10 << 3) | 2: field 10 as one length-delimited record of 8 bytes holding
         // 1.0f and 2.0f little-endian, rather than one record per float.
         qz_zenoh::LaserScan m;
         m.add_ranges(1.0f);
         m.add_ranges(2.0f);
         return Serialize(m);
       },
       {0x52, 0x08, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40}},
      {"LaserScan with empty lists writes no list record",
       [] {
         qz_zenoh::LaserScan m;
         return Serialize(m);
       },
       {}},
      {"BatteryState field 16 has a two-byte key",
       [] {
         // From field 16 up the key no longer fits one byte: (16 << 3) | 2 = 130 becomes the
         // varint 0x82 0x01.
         qz_zenoh::BatteryState m;
         m.set_serial_number("A");
         return Serialize(m);
       },
       {0x82, 0x01, 0x01, 0x41}},
      {"present all-zero sub-message is written as key and zero length",
       [] {
         // mutable_pose marks the sub-message present, so it is written as key 0x1A with length 0
         // although every field in it is default.
         qz_zenoh::PoseStamped m;
         m.mutable_pose();
         return Serialize(m);
       },
       {0x1A, 0x00}},
      {"JointState names: one record each, empty ones included",
       [] {
         // Repeated strings are not packed, so each name, the empty one included, gets its own key
         // 0x12 and length.
         qz_zenoh::JointState m;
         // Appended: GCC 12 at -O3 reports a false -Wrestrict for add_name(const char*).
         for (const char* name : {"a", "", "c"}) m.add_name()->append(name);
         return Serialize(m);
       },
       {0x12, 0x01, 'a', 0x12, 0x00, 0x12, 0x01, 'c'}},
      {"JointTrajectoryPoint time_from_start is field 5, a double",
       [] {
         // 0x29 is (5 << 3) | 1, field 5 as a double; 1.5 is 0x3FF8000000000000, written
         // little-endian.
         qz_zenoh::JointTrajectoryPoint m;
         m.set_time_from_start(1.5);
         return Serialize(m);
       },
       {0x29, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {"Empty serializes to nothing",
       [] {
         qz_zenoh::Empty m;
         return Serialize(m);
       },
       {}},
      {"UInt8 travels in a uint32 field",
       [] {
         // 300 does not fit eight bits yet is written whole: its low seven bits 0x2C with the
         // continuation bit give 0xAC, and 300 >> 7 = 2 gives 0x02.
         qz_zenoh::UInt8 m;
         m.set_value(300);
         return Serialize(m);
       },
       {0x08, 0xAC, 0x02}},
  };
}

TEST(WireSerialization, ProducesTheExpectedBytes) {
  for (const auto& c : SerializeCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_hex(c.serialize()), to_hex(FromBytes(c.expected)));
  }
}

// Parsing: each payload either fails or reads back to the described fields.
struct ParseCase {
  // parse_and_check returns true only when both the parse result and every field check match the
  // case.
  const char* name;
  std::function<bool()> parse_and_check;
};

std::vector<ParseCase> ParseCases() {
  return {
      {"empty payload is an all-default create request (hence a remove)",
       [] {
         // With no bytes every field is default: empty topic, id 0 and no qos record.
         qz_zenoh::ControlCreatePublisher m;
         return Parse(m, {}) && m.topic_name().empty() && m.request_id() == 0 && !m.has_qos();
       }},
      {"a remove payload parses as a create with an empty topic",
       [] {
         qz_zenoh::ControlCreatePublisher m;
         // Field 2 of a create request is the length-delimited topic_name, so the varint 0x10 0x03
         // does not match its wire type and is kept as the one unknown field.
         const Bytes remove{0x08, 0x07, 0x10, 0x03};
         return Parse(m, remove) && m.request_id() == 7 && m.topic_name().empty() &&
                m.GetReflection()->GetUnknownFields(m).field_count() == 1;
       }},
      {"a create payload with empty topic read as a remove keeps the rest unknown",
       [] {
         qz_zenoh::ControlRemoveSubscriber m;
         // 0x12 is 18, the length of the type name in field 3, which this message keeps as its one
         // unknown field; subscriber_id stays 0.
         const Bytes create = Concat({0x08, 0x02, 0x1A, 0x12}, "std_msgs/msg/Int32");
         return Parse(m, create) && m.request_id() == 2 && m.subscriber_id() == 0 &&
                m.GetReflection()->GetUnknownFields(m).field_count() == 1;
       }},
      {"present but empty qos record",
       [] {
         qz_zenoh::ControlCreateSubscriber m;
         // The two-argument string constructor keeps the NUL byte; "\x22\x00" alone would stop
         // before it and lose the zero length.
         const Bytes bytes = Concat(Concat({0x12, 0x01}, "t"), std::string("\x22\x00", 2));
         return Parse(m, bytes) && m.has_qos() && m.qos().reliability().empty() &&
                m.qos().depth() == 0;
       }},
      {"invalid UTF-8 in topic_name fails the parse",
       [] {
         qz_zenoh::ControlCreatePublisher m;
         // Proto3 string fields are checked for UTF-8 on parse, and a lone 0xFF byte is never
         // valid UTF-8.
         return !Parse(m, {0x12, 0x01, 0xFF});
       }},
      {"unknown field number 9 is ignored",
       [] {
         qz_zenoh::ControlCreatePublisher m;
         // 0x48 is (9 << 3) | 0, a varint for field number 9; it is skipped and topic_name after
         // it is still read.
         const Bytes bytes = Concat({0x48, 0x01, 0x12, 0x01}, "t");
         return Parse(m, bytes) && m.topic_name() == "t";
       }},
      {"request_id sent length-delimited reads as 0 and is kept unknown",
       [] {
         qz_zenoh::ControlCreatePublisher m;
         // 0x0A is field 1 with the length-delimited wire type, which request_id does not use, so
         // the value stays 0 and the record is kept as unknown.
         return Parse(m, {0x0A, 0x01, 0x05}) && m.request_id() == 0 &&
                m.GetReflection()->GetUnknownFields(m).field_count() == 1;
       }},
      {"the second topic_name record wins",
       [] {
         qz_zenoh::ControlCreatePublisher m;
         // For a singular field the last record read replaces the earlier ones.
         const Bytes bytes = Concat(Concat({0x12, 0x01}, "a"), std::string("\x12\x01") + "b");
         return Parse(m, bytes) && m.topic_name() == "b";
       }},
      {"a status outside the enum is kept as received",
       [] {
         qz_zenoh::ControlResponse m;
         // An open enum keeps 9 in the field as received instead of mapping it to a known status.
         return Parse(m, {0x10, 0x09}) && static_cast<int>(m.status()) == 9;
       }},
      {"truncated length fails",
       [] {
         qz_zenoh::ControlCreatePublisher m;
         // The length byte promises 5 bytes but only one follows.
         return !Parse(m, {0x12, 0x05, 'a'});
       }},
      {"a zero tag ends the records too early and fails",
       [] {
         qz_zenoh::ControlCreatePublisher m;
         // Field number 0 is not valid, so a zero byte where a key is expected fails the parse.
         return !Parse(m, {0x08, 0x01, 0x00});
       }},
      {"Bool varint 2 reads as true",
       [] {
         qz_zenoh::Bool m;
         // Any nonzero varint reads as true.
         return Parse(m, {0x08, 0x02}) && m.value();
       }},
      {"JointState position packed",
       [] {
         qz_zenoh::JointState m;
         // 0x1A is field 3 as one packed record of eight bytes, holding 1.0 little-endian.
         return Parse(m, {0x1A, 0x08, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}) && m.position_size() == 1 &&
                m.position(0) == 1.0;
       }},
      {"JointState position unpacked",
       [] {
         qz_zenoh::JointState m;
         // 0x19 is (3 << 3) | 1, the same field as a single unpacked double; the parser takes both
         // forms.
         return Parse(m, {0x19, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}) && m.position_size() == 1 &&
                m.position(0) == 1.0;
       }},
      {"JointState position packed and unpacked append in wire order",
       [] {
         qz_zenoh::JointState m;
         // The packed record holds 1.0 and the unpacked one 2.0, so position(1) shows the second
         // was appended, not substituted.
         const Bytes bytes{0x1A, 0x08, 0, 0, 0, 0, 0, 0,    0xF0, 0x3F,
                           0x19, 0,    0, 0, 0, 0, 0, 0x00, 0x40};
         return Parse(m, bytes) && m.position_size() == 2 && m.position(0) == 1.0 &&
                m.position(1) == 2.0;
       }},
      {"PoseStamped 1A 00 gives a present all-zero pose",
       [] {
         qz_zenoh::PoseStamped m;
         return Parse(m, {0x1A, 0x00}) && m.has_pose() && m.pose().position().x() == 0.0;
       }},
      {"absent pose reads as the default instance (w = 0)",
       [] {
         qz_zenoh::PoseStamped m;
         // Reading an absent sub-message gives the default instance, whose orientation w is 0, not
         // the identity value 1.
         return Parse(m, {}) && !m.has_pose() && m.pose().orientation().w() == 0.0 && !m.has_pose();
       }},
      {"one bad element in JointState.name fails the whole parse",
       [] {
         qz_zenoh::JointState m;
         // The first element is valid, yet the invalid second one fails the parse as a whole.
         return !Parse(m, {0x12, 0x01, 'a', 0x12, 0x01, 0xFF});
       }},
      {"String holding FF fails to parse",
       [] {
         qz_zenoh::String m;
         return !Parse(m, {0x0A, 0x01, 0xFF});
       }},
      {"Empty accepts any well-formed payload",
       [] {
         // Empty defines no fields, so both records are kept as unknown and the parse succeeds.
         qz_zenoh::Empty m;
         return Parse(m, {0x08, 0x01, 0x12, 0x01, 'x'});
       }},
      {"sub-message records merge into one",
       [] {
         qz_zenoh::Pose m;
         // position {x: 1.0} then position {y: 2.0}
         const Bytes bytes{0x0A, 0x09, 0x09, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                           0x0A, 0x09, 0x11, 0, 0, 0, 0, 0, 0, 0x00, 0x40};
         // Each record is merged into the one sub-message rather than replacing it, so x from the
         // first and y from the second both remain.
         return Parse(m, bytes) && m.position().x() == 1.0 && m.position().y() == 2.0;
       }},
  };
}

TEST(WireParsing, AcceptsOrRejectsAsTheWireRulesSay) {
  for (const auto& c : ParseCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.parse_and_check());
  }
}

TEST(WireParsing, UnknownFieldOfWrongWireTypeIsWrittenAgain) {
  // Field 1 of Float64 is a double; the varint record 0x08 0x01 does not match, is kept as
  // unknown, and is written back unchanged.
  qz_zenoh::Float64 m;
  ASSERT_TRUE(Parse(m, {0x08, 0x01}));
  EXPECT_EQ(m.value(), 0.0);
  EXPECT_EQ(to_hex(Serialize(m)), "08 01");
}

// Each case feeds 0xFF to a string field, one of them behind a two-byte key, and expects both a
// failed parse and the field's full name on standard error.
TEST(WireParsing, InvalidUtf8IsLoggedUnderTheFieldsFullName) {
  const struct {
    std::function<bool()> parse;
    const char* field;
  } cases[] = {
      {[] {
         qz_zenoh::ControlCreatePublisher m;
         return Parse(m, {0x12, 0x01, 0xFF});
       },
       "qz_zenoh.ControlCreatePublisher.topic_name"},
      {[] {
         qz_zenoh::ControlCreateSubscriber m;
         return Parse(m, {0x1A, 0x01, 0xFF});
       },
       "qz_zenoh.ControlCreateSubscriber.msg_type"},
      {[] {
         qz_zenoh::JointState m;
         return Parse(m, {0x12, 0x01, 0xFF});
       },
       "qz_zenoh.JointState.name"},
      {[] {
         qz_zenoh::BatteryState m;
         return Parse(m, {0x82, 0x01, 0x01, 0xFF});
       },
       "qz_zenoh.BatteryState.serial_number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Capture starts just before the parse so the log holds only what this parse wrote.
    testing::internal::CaptureStderr();
    const bool parsed = c.parse();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(parsed);
    EXPECT_NE(log.find(c.field), std::string::npos) << log;
  }
}

TEST(WireParsing, InvalidUtf8IsStillSerialized) {
  // Serialization writes the 0xFF byte as given, although parsing the result back would fail.
  qz_zenoh::String m;
  m.set_value("\xFF");
  EXPECT_EQ(to_hex(Serialize(m)), "0A 01 FF");

  qz_zenoh::ControlResponse r;
  r.set_error_message("\xFF");
  EXPECT_EQ(to_hex(Serialize(r)), "22 01 FF");
}

// Values at and above 2^31 check that the uint32 fields keep their full range through serialize
// and parse.
TEST(WireRoundTrip, ControlMessagesKeepEveryField) {
  qz_zenoh::ControlCreateSubscriber create;
  create.set_request_id(3000000000u);
  create.set_topic_name("/robot/imu");
  create.set_msg_type("sensor_msgs/msg/Imu");
  create.mutable_qos()->set_reliability("best_effort");
  create.mutable_qos()->set_durability("transient_local");
  create.mutable_qos()->set_depth(4294967295u);

  qz_zenoh::ControlCreateSubscriber back;
  ASSERT_TRUE(Parse(back, ToBytes(Serialize(create))));
  EXPECT_EQ(back.request_id(), 3000000000u);
  EXPECT_EQ(back.topic_name(), "/robot/imu");
  EXPECT_EQ(back.msg_type(), "sensor_msgs/msg/Imu");
  EXPECT_EQ(back.qos().reliability(), "best_effort");
  EXPECT_EQ(back.qos().durability(), "transient_local");
  EXPECT_EQ(back.qos().depth(), 4294967295u);

  qz_zenoh::ControlResponse response;
  response.set_request_id(2147483648u);
  response.set_status(qz_zenoh::CONTROL_STATUS_NOT_FOUND);
  response.set_result_id(4294967295u);
  response.set_error_message("gone");
  qz_zenoh::ControlResponse response_back;
  ASSERT_TRUE(Parse(response_back, ToBytes(Serialize(response))));
  EXPECT_EQ(response_back.request_id(), 2147483648u);
  EXPECT_EQ(response_back.status(), qz_zenoh::CONTROL_STATUS_NOT_FOUND);
  EXPECT_EQ(response_back.result_id(), 4294967295u);
  EXPECT_EQ(response_back.error_message(), "gone");
}

// Repeated fields append the source's elements after the target's.
TEST(WireMerge, ListsAppendAndZeroTestsUseTheBitPattern) {
  qz_zenoh::JointState target;
  target.add_position(1.0);
  target.add_position(2.0);
  target.add_name("a");
  qz_zenoh::JointState source;
  source.add_position(3.0);
  source.add_name("b");
  target.MergeFrom(source);
  ASSERT_EQ(target.position_size(), 3);
  EXPECT_EQ(target.position(2), 3.0);
  ASSERT_EQ(target.name_size(), 2);
  EXPECT_EQ(target.name(1), "b");

  // A singular scalar is copied only when its bit pattern is nonzero: +0.0 leaves 5.0 in place,
  // while −0.0 overwrites it.
  qz_zenoh::Float64 value;
  value.set_value(5.0);
  qz_zenoh::Float64 plus_zero;
  plus_zero.set_value(0.0);
  value.MergeFrom(plus_zero);
  EXPECT_EQ(value.value(), 5.0);

  qz_zenoh::Float64 minus_zero;
  minus_zero.set_value(-0.0);
  value.MergeFrom(minus_zero);
  // −0.0 compares equal to 0.0, so signbit is what shows the copied value is the negative zero.
  EXPECT_EQ(value.value(), 0.0);
  EXPECT_TRUE(std::signbit(value.value()));
}

TEST(WireMerge, CopyFromSelfIsANoOpAndCopyEqualsSource) {
  qz_zenoh::Odometry m;
  m.set_frame_id("odom");
  m.mutable_pose()->mutable_orientation()->set_w(1.0);
  m.CopyFrom(m);
  EXPECT_EQ(m.frame_id(), "odom");
  // Copy and move construction are checked by comparing serializations with the source.
  qz_zenoh::Odometry copy = m;
  EXPECT_EQ(Serialize(copy), Serialize(m));
  qz_zenoh::Odometry moved = std::move(copy);
  EXPECT_EQ(Serialize(moved), Serialize(m));
}

}  // namespace

// The compiler embeds one serialized descriptor per schema file; its length
// pins every name, number, type and the message order at once.
extern const ::google::protobuf::internal::DescriptorTable
    descriptor_table_qz_5fzenoh_5fshared_2fcontrol_5fmessages_2eproto;
extern const ::google::protobuf::internal::DescriptorTable
    descriptor_table_qz_5fzenoh_5fshared_2fdata_5fmessages_2eproto;

namespace {

TEST(WireSchema, EmbeddedDescriptorsHaveTheAgreedSizes) {
  EXPECT_EQ(descriptor_table_qz_5fzenoh_5fshared_2fcontrol_5fmessages_2eproto.size, 932);
  EXPECT_EQ(descriptor_table_qz_5fzenoh_5fshared_2fdata_5fmessages_2eproto.size, 2409);
}

TEST(WireSchema, FilesAreRegisteredUnderTheirSchemaPaths) {
  // The files are looked up in the process's generated pool by their schema paths; neither imports
  // another file.
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  const auto* control = pool->FindFileByName("qz_zenoh_shared/control_messages.proto");
  const auto* data = pool->FindFileByName("qz_zenoh_shared/data_messages.proto");
  ASSERT_NE(control, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(control->dependency_count(), 0);
  EXPECT_EQ(data->dependency_count(), 0);
  EXPECT_EQ(control->message_type_count(), 7);
  EXPECT_EQ(data->message_type_count(), 27);
  // With 27 types, index 26 is the last, so LaserScan must stay the last message declared in the
  // data schema; likewise BridgeInfo must be first and ControlResponse the seventh and last in the
  // control schema.
  EXPECT_EQ(data->message_type(26)->name(), "LaserScan");
  EXPECT_EQ(qz_zenoh::BridgeInfo::descriptor()->index(), 0);
  EXPECT_EQ(qz_zenoh::ControlResponse::descriptor()->index(), 6);
}

}  // namespace
