// Properties every message type's type support must have, checked over the
// whole list of types with generated sample messages.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "all_message_types.hpp"
#include "sample_message.hpp"

namespace
{

using rosidl_typesupport_qz::get_message_type_support;
using rosidl_typesupport_qz::MessageTypeSupport;

// Empty fixture: TYPED_TEST_SUITE runs every test below once for each type in AllMessageTypes,
// with TypeParam bound to that type.
template <typename T>
class TypeSupportTest : public ::testing::Test
{
};

TYPED_TEST_SUITE(TypeSupportTest, qz_ros_test::AllMessageTypes);

// Starts from an empty vector because serialize appends to `out`, and the tests compare the whole
// result byte for byte.
std::vector<std::uint8_t> serialize(const MessageTypeSupport & ts, const void * message)
{
  std::vector<std::uint8_t> out;
  ts.serialize(message, out);
  return out;
}

TYPED_TEST(TypeSupportTest, NamesFollowTheRosAndDdsConventions)
{
  const MessageTypeSupport & ts = get_message_type_support<TypeParam>();
  const std::string ros_name = ts.ros_name;
  // For "std_msgs/msg/String" the package is std_msgs and the type is String (the 5 in the next
  // lines skips "/msg/"), so the DDS name must be "std_msgs::msg::dds_::String_".
  const auto first = ros_name.find("/msg/");
  ASSERT_NE(first, std::string::npos) << ros_name;
  const std::string package = ros_name.substr(0, first);
  const std::string type = ros_name.substr(first + 5);
  EXPECT_EQ(std::string(ts.dds_name), package + "::msg::dds_::" + type + "_");

  const std::string hash = ts.type_hash;
  // Seven prefix characters plus 64 hex digits, one pair per SHA-256 digest byte; ASSERT stops the
  // test here so the substr calls below cannot run past a short string.
  ASSERT_EQ(hash.size(), 7u + 64u) << hash;
  EXPECT_EQ(hash.substr(0, 7), "RIHS01_");
  for (char c : hash.substr(7)) {
    // The cast keeps isdigit defined for chars with the high bit set; only lowercase hex digits
    // pass.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << hash;
  }
}

TYPED_TEST(TypeSupportTest, RoundTripsDefaultAndSampleMessages)
{
  const MessageTypeSupport & ts = get_message_type_support<TypeParam>();
  // The default message covers empty strings and sequences; the seeded sample covers filled ones.
  for (const TypeParam & original : {TypeParam{}, qz_ros_test::make_sample<TypeParam>(7)}) {
    const auto bytes = serialize(ts, &original);
    // Keeps the four header reads below in bounds and requires at least one byte after the header.
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[2], 0x00);
    // A zero last header byte means the encoder itself writes no trailing padding.
    EXPECT_EQ(bytes[3], 0x00);
    // Must equal the exact encoded length of this message, not merely bound it.
    EXPECT_EQ(ts.max_serialized_size(&original), bytes.size());

    TypeParam decoded = qz_ros_test::make_sample<TypeParam>(100);  // stale content must be replaced
    // The seed-100 sample differs in every field from both originals, so equality below holds only
    // if deserialize overwrites each field and resizes each sequence.
    ASSERT_TRUE(ts.deserialize(bytes.data(), bytes.size(), &decoded));
    EXPECT_EQ(decoded, original);
  }
}

TYPED_TEST(TypeSupportTest, SerializeToWritesTheSameBytesAndRefusesShortBuffers)
{
  const MessageTypeSupport & ts = get_message_type_support<TypeParam>();
  const TypeParam sample = qz_ros_test::make_sample<TypeParam>(3);
  const auto expected = serialize(ts, &sample);

  std::vector<std::uint8_t> buffer(expected.size() + 8, 0xEE);  // padding must not be left dirty
  // Returns the count of bytes written; the check on the next byte past the message shows nothing
  // beyond that count is touched.
  ASSERT_EQ(ts.serialize_to(&sample, buffer.data(), buffer.size()), expected.size());
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + expected.size()), expected);
  EXPECT_EQ(buffer[expected.size()], 0xEE);

  // One byte short of the message; expected.size() is at least 5 here, so the subtraction cannot
  // wrap.
  std::vector<std::uint8_t> short_buffer(expected.size() - 1, 0xEE);
  EXPECT_EQ(ts.serialize_to(&sample, short_buffer.data(), short_buffer.size()), 0u);
  // A refused write leaves the buffer unchanged, not partly filled.
  EXPECT_EQ(short_buffer, std::vector<std::uint8_t>(expected.size() - 1, 0xEE));
  // A null buffer of capacity zero is the smallest short buffer and is refused the same way.
  EXPECT_EQ(ts.serialize_to(&sample, nullptr, 0), 0u);
}

// The encoder never writes trailing padding, so every shorter prefix lacks
// some field and must be refused.
TYPED_TEST(TypeSupportTest, RejectsEveryTruncation)
{
  const MessageTypeSupport & ts = get_message_type_support<TypeParam>();
  const TypeParam sample = qz_ros_test::make_sample<TypeParam>(11);
  const auto bytes = serialize(ts, &sample);
  // Every length from 0 up to one short of the full message, including lengths that end inside the
  // header.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + size);
    // A fresh message per prefix, so one failed decode cannot affect the next.
    TypeParam decoded;
    EXPECT_FALSE(ts.deserialize(prefix.data(), prefix.size(), &decoded)) << "prefix of " << size;
  }
}

TYPED_TEST(TypeSupportTest, IgnoresTrailingPaddingAndEncapsulationOptions)
{
  const MessageTypeSupport & ts = get_message_type_support<TypeParam>();
  const TypeParam sample = qz_ros_test::make_sample<TypeParam>(5);
  auto bytes = serialize(ts, &sample);
  // As a Cyclone DDS writer sends it: padded to 4, padding count in the options.
  const std::size_t padding = (4 - bytes.size() % 4) % 4;
  bytes.resize(bytes.size() + padding, 0x00);
  // The padding count goes into the last encapsulation option byte.
  bytes[3] = static_cast<std::uint8_t>(padding);
  bytes.insert(bytes.end(), {0xAA, 0xBB, 0xCC, 0xDD});  // RTPS may add more
  TypeParam decoded;
  // The decoder must stop at the end of the message rather than require the whole buffer to be
  // consumed.
  ASSERT_TRUE(ts.deserialize(bytes.data(), bytes.size(), &decoded));
  EXPECT_EQ(decoded, sample);
}

// Corrupting any single byte may change the message or make it malformed,
// but must never crash, hang or allocate beyond the input.
TYPED_TEST(TypeSupportTest, SurvivesEverySingleByteCorruption)
{
  const MessageTypeSupport & ts = get_message_type_support<TypeParam>();
  const TypeParam sample = qz_ros_test::make_sample<TypeParam>(9);
  const auto bytes = serialize(ts, &sample);
  // Starts at 4 so every corruption hits the body, not the encapsulation header.
  for (std::size_t i = 4; i < bytes.size(); ++i) {
    // Zero, the largest positive signed byte and all ones, so that length and count fields become
    // zero or very large.
    for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
      auto corrupted = bytes;
      corrupted[i] = value;
      TypeParam decoded;
      (void)ts.deserialize(corrupted.data(), corrupted.size(), &decoded);
    }
  }
}

}  // namespace
