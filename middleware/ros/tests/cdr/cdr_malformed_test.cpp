// Hostile payloads: each must be refused cleanly, without reading past the
// buffer or allocating what the buffer cannot hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "msg/descriptors/all.hpp"
#include "type_support_calls.hpp"

namespace
{

using qz_ros_test::Bytes;
using qz_ros_test::deserialize;
using rosidl_typesupport_qz::get_message_type_support;

// Decodes into a throwaway message and reports only whether decoding succeeded.
template <typename T>
bool deserialize(const Bytes & bytes)
{
  T message;
  return deserialize(bytes, message);
}

// Little-endian encoding of a 32-bit value; for example, le32(6) is 06 00 00 00.
Bytes le32(std::uint32_t v)
{
  return {
    static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
    static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

Bytes cat(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const auto & p : parts) {
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

// Little-endian CDR encapsulation header, prepended to each test body.
const Bytes kLe = {0x00, 0x01, 0x00, 0x00};

// A payload is accepted only with a zero first byte and 00 or 01 as the second; the last two
// option bytes are ignored. A header alone is refused because a String needs at least its length
// and NUL.
TEST(CdrMalformed, EncapsulationHeader)
{
  const Bytes string_body = {0x01, 0x00, 0x00, 0x00, 0x00};
  const struct
  {
    const char * what;
    Bytes payload;
    bool accepted;
  } cases[] = {
    {"no bytes", {}, false},
    {"header cut short", {0x00, 0x01, 0x00}, false},
    {"header only", kLe, false},
    {"CDR little-endian", cat({kLe, string_body}), true},
    {"CDR big-endian", cat({{0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x01, 0x00}}), true},
    {"options set", cat({{0x00, 0x01, 0x12, 0x34}, string_body}), true},
    {"parameter list big-endian", cat({{0x00, 0x02, 0x00, 0x00}, string_body}), false},
    {"parameter list little-endian", cat({{0x00, 0x03, 0x00, 0x00}, string_body}), false},
    {"XCDR2 plain little-endian", cat({{0x00, 0x07, 0x00, 0x00}, string_body}), false},
    {"XCDR2 delimited little-endian", cat({{0x00, 0x09, 0x00, 0x00}, string_body}), false},
    {"high byte set", cat({{0x01, 0x01, 0x00, 0x00}, string_body}), false},
  };
  for (const auto & c : cases) {
    EXPECT_EQ(deserialize<std_msgs::msg::String>(c.payload), c.accepted) << c.what;
  }
  std_msgs::msg::String message;
  // A null buffer of size 0 is refused rather than read.
  EXPECT_FALSE(get_message_type_support<std_msgs::msg::String>().deserialize(nullptr, 0, &message));
}

// The length includes the NUL. It must be at least 1, fit in the remaining bytes, and end on a NUL
// byte. Accepted bodies must re-serialize to the same bytes.
TEST(CdrMalformed, Strings)
{
  const struct
  {
    const char * what;
    Bytes body;
    bool accepted;
    std::string value;
  } cases[] = {
    {"length 0 (no room for the NUL)", le32(0), false, ""},
    {"length past the end", cat({le32(6), {'h', 'e', 'l', 'l', 'o'}}), false, ""},
    {"length 0xFFFFFFFF", cat({le32(0xFFFFFFFFu), {'a', 0x00}}), false, ""},
    {"missing NUL", cat({le32(5), {'h', 'e', 'l', 'l', 'o'}}), false, ""},
    {"NUL inside, last byte not NUL", cat({le32(3), {'a', 0x00, 'b'}}), false, ""},
    {"length cut short", {0x05, 0x00}, false, ""},
    {"exact", cat({le32(3), {'h', 'i', 0x00}}), true, "hi"},
    // Bytes are kept as sent, an inner NUL included.
    {"NUL inside, terminated", cat({le32(4), {'a', 0x00, 'b', 0x00}}), true,
     std::string("a\0b", 3)},
  };
  for (const auto & c : cases) {
    std_msgs::msg::String message;
    EXPECT_EQ(deserialize(cat({kLe, c.body}), message), c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(message.data, c.value) << c.what;
      EXPECT_EQ(qz_ros_test::serialize(message), cat({kLe, c.body})) << c.what;
    }
  }
}

// A boolean byte of 1 is accepted, while 2 and 0xFF are refused.
TEST(CdrMalformed, BooleansOtherThanZeroOrOne)
{
  EXPECT_TRUE(deserialize<std_msgs::msg::Bool>(cat({kLe, {0x01}})));
  EXPECT_FALSE(deserialize<std_msgs::msg::Bool>(cat({kLe, {0x02}})));
  EXPECT_FALSE(deserialize<std_msgs::msg::Bool>(cat({kLe, {0xFF}})));
}

// A count larger than the remaining bytes could hold is refused before
// anything is allocated: a 4-billion-element vector would throw or exhaust
// memory long before failing on the missing bytes.
TEST(CdrMalformed, SequenceCountsBeyondTheInput)
{
  // JointState after its header (stamp, frame_id ""): name, position, ...
  const Bytes header = cat({le32(0), le32(0), le32(1), {0x00}});
  // The header is 13 body bytes: a zero stamp, then frame_id length 1 and its NUL. Three pad bytes
  // bring the first sequence count to offset 16.
  const Bytes pad3 = {0x00, 0x00, 0x00};
  // Each body claims more elements than follow. For example, "double count one too many" has name
  // count 0, position count 2 at offset 20, four pad bytes to 24, and then only one 8-byte double.
  const struct
  {
    const char * what;
    Bytes body;
  } cases[] = {
    {"string count max", cat({header, pad3, le32(0xFFFFFFFFu), le32(1), {0x00}})},
    {"string count one too many", cat({header, pad3, le32(2), le32(1), {0x00}})},
    {"double count max", cat({header, pad3, le32(0), le32(0x7FFFFFFFu), Bytes(8, 0)})},
    {"double count one too many", cat({header, pad3, le32(0), le32(2), Bytes(4, 0), Bytes(8, 0)})},
  };
  for (const auto & c : cases) {
    EXPECT_FALSE(deserialize<sensor_msgs::msg::JointState>(cat({kLe, c.body}))) << c.what;
  }

  // Nested sequences: a ParticipantEntitiesInfo claiming 2^32-1 nodes, and a
  // node claiming 2^32-1 reader gids.
  const Bytes gid(16, 0xAB);
  EXPECT_FALSE(
    deserialize<rmw_dds_common::msg::ParticipantEntitiesInfo>(cat({kLe, gid, le32(0xFFFFFFFFu)})));
  // Node count 1, then namespace "/" (length 2) and name "n" (length 2), each followed by 2 pad
  // bytes so the next count is 4-aligned. Then comes a reader count of 2^32-1 with only one gid
  // behind it.
  EXPECT_FALSE(deserialize<rmw_dds_common::msg::ParticipantEntitiesInfo>(cat(
    {kLe,
     gid,
     le32(1),
     le32(2),
     {'/', 0x00},
     Bytes(2, 0),
     le32(2),
     {'n', 0x00},
     Bytes(2, 0),
     le32(0xFFFFFFFFu),
     gid})));
  // The same node with honest counts decodes.
  rmw_dds_common::msg::ParticipantEntitiesInfo info;
  // The same bytes, with reader count 1 and a writer count of 0 appended.
  ASSERT_TRUE(deserialize(
    cat(
      {kLe,
       gid,
       le32(1),
       le32(2),
       {'/', 0x00},
       Bytes(2, 0),
       le32(2),
       {'n', 0x00},
       Bytes(2, 0),
       le32(1),
       gid,
       le32(0)}),
    info));
  ASSERT_EQ(info.node_entities_info_seq.size(), 1u);
  EXPECT_EQ(info.node_entities_info_seq[0].node_namespace, "/");
  EXPECT_EQ(info.node_entities_info_seq[0].node_name, "n");
  ASSERT_EQ(info.node_entities_info_seq[0].reader_gid_seq.size(), 1u);
  EXPECT_EQ(info.node_entities_info_seq[0].reader_gid_seq[0].data[15], 0xAB);
  EXPECT_TRUE(info.node_entities_info_seq[0].writer_gid_seq.empty());
}

TEST(CdrMalformed, BoundedStringsRefuseMoreThanTheirBound)
{
  // 255 and 256 characters decode and 257 is refused, so the name's bound is 256; encoding the
  // over-long name still produces bytes.
  for (const std::size_t length : {255u, 256u, 257u}) {
    rmw_dds_common::msg::NodeEntitiesInfo node;
    node.node_namespace = "/";
    node.node_name = std::string(length, 'n');
    const Bytes bytes = qz_ros_test::serialize(node);
    rmw_dds_common::msg::NodeEntitiesInfo decoded;
    EXPECT_EQ(deserialize(bytes, decoded), length <= 256) << length;
  }
}

}  // namespace
