// The Fast DDS data type over our type support: what goes into and comes out
// of a DDS payload.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <fastdds/rtps/common/SerializedPayload.h>

#include "dds/generic_type.hpp"
#include "std_msgs/msg/string.hpp"

namespace
{

using eprosima::fastrtps::rtps::SerializedPayload_t;

// The type ops for std_msgs String, shared by every test here.
const rclcpp::detail::TypeOps & string_ops()
{
  return rclcpp::detail::type_ops<std_msgs::msg::String>();
}

// The name must be the DDS-mangled one with no type object or type information, because Fast DDS
// peers match this type by name alone.
TEST(GenericType, AnnouncesTheDdsNameAndNoTypeObject)
{
  qz_dds::GenericType type(string_ops());
  EXPECT_STREQ(type.getName(), "std_msgs::msg::dds_::String_");
  EXPECT_FALSE(type.auto_fill_type_object());
  EXPECT_FALSE(type.auto_fill_type_information());
  EXPECT_FALSE(type.m_isGetKeyDefined);
}

TEST(GenericType, WritesTheRosPayloadBytes)
{
  qz_dds::GenericType type(string_ops());
  std_msgs::msg::String message;
  message.data = "Hello World: 1";
  // Sized by the type's own size provider, so the payload holds at least the maximum serialized
  // size for this message and serialize must succeed.
  SerializedPayload_t payload(type.getSerializedSizeProvider(&message)());
  ASSERT_TRUE(type.serialize(&message, &payload));
  const std::vector<std::uint8_t> expected = {0x00, 0x01, 0x00, 0x00, 0x0f, 0x00, 0x00, 0x00, 'H', 'e', 'l',
                                              'l',  'o',  ' ',  'W',  'o',  'r',  'l',  'd',  ':', ' ', '1', 0};
  ASSERT_EQ(payload.length, expected.size());
  // Compared byte for byte, so any change in what the type support writes fails this test.
  EXPECT_EQ(std::vector<std::uint8_t>(payload.data, payload.data + payload.length), expected);

  std_msgs::msg::String decoded;
  ASSERT_TRUE(type.deserialize(&payload, &decoded));
  EXPECT_EQ(decoded, message);
}

TEST(GenericType, RefusesPayloadsThatDoNotFit)
{
  qz_dds::GenericType type(string_ops());
  std_msgs::msg::String message;
  message.data = std::string(100, 'x');
  // Sixteen bytes cannot hold a 100-character string, so serialize must return false instead of
  // writing past max_size.
  SerializedPayload_t small(16);
  EXPECT_FALSE(type.serialize(&message, &small));
}

TEST(GenericType, RejectsMalformedInputWithoutCrashing)
{
  qz_dds::GenericType type(string_ops());
  struct Case
  {
    const char * name;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
    {"empty", {}},
    {"header only", {0x00, 0x01, 0x00, 0x00}},
    {"length past the end", {0x00, 0x01, 0x00, 0x00, 0xff, 0xff, 0xff, 0x7f, 'a', 0}},
    {"truncated body", {0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 'a', 'b'}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    // The payload is four bytes larger than the input, and its length is set to the input size, so
    // the decoder must stop at length and not at the end of the allocation.
    SerializedPayload_t payload(static_cast<uint32_t>(c.bytes.size() + 4));
    // The empty case copies nothing and leaves length at zero.
    if (!c.bytes.empty()) {
      std::memcpy(payload.data, c.bytes.data(), c.bytes.size());
    }
    payload.length = static_cast<uint32_t>(c.bytes.size());
    std_msgs::msg::String decoded;
    EXPECT_FALSE(type.deserialize(&payload, &decoded));
  }
}

TEST(GenericType, CreatesAndDeletesSamplesOfItsType)
{
  qz_dds::GenericType type(string_ops());
  void * sample = type.createData();
  ASSERT_NE(sample, nullptr);
  // Writing through a String pointer shows that createData returned an object of the announced
  // type.
  static_cast<std_msgs::msg::String *>(sample)->data = "kept";
  type.deleteData(sample);
}

}  // namespace
