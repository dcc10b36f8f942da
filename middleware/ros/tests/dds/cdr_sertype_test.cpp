// The Cyclone sertype over our type support: what goes into and comes out of
// a DDS payload, whole or in pieces as the network delivers it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dds/cdr_sertype.hpp"
#include "std_msgs/msg/string.hpp"

namespace
{

using Bytes = std::vector<std::uint8_t>;

// The sertype, released as Cyclone would release it.
struct Sertype
{
  // make_cdr_sertype hands back a sertype holding one reference, which the destructor drops with
  // ddsi_sertype_unref rather than delete.
  Sertype() : type(qz_dds::make_cdr_sertype(rclcpp::detail::type_ops<std_msgs::msg::String>())) {}
  ~Sertype()
  {
    ddsi_sertype_unref(type);
  }
  ddsi_sertype * type;
};

// Sizes the buffer from the serdata and copies out its whole serialized form, header included.
Bytes bytes_of(const ddsi_serdata * serdata)
{
  Bytes bytes(ddsi_serdata_size(serdata));
  ddsi_serdata_to_ser(serdata, 0, bytes.size(), bytes.data());
  return bytes;
}

// Four encapsulation header bytes, a length word counting the text and its terminating zero, then
// the text.
const Bytes kHello = {0x00, 0x01, 0x00, 0x00, 0x0f, 0x00, 0x00, 0x00, 'H', 'e', 'l', 'l',
                      'o',  ' ',  'W',  'o',  'r',  'l',  'd',  ':',  ' ', '1', 0};

TEST(CdrSertype, IsAKeylessXcdr1TypeUnderTheDdsName)
{
  Sertype sertype;
  // Registered under the DDS name, not the ROS name "std_msgs/msg/String".
  EXPECT_STREQ(sertype.type->type_name, "std_msgs::msg::dds_::String_");
  EXPECT_TRUE(sertype.type->typekind_no_key);
  EXPECT_EQ(sertype.type->allowed_data_representation, DDS_DATA_REPRESENTATION_FLAG_XCDR1);
  // No XTypes type information: peers match by name.
  EXPECT_EQ(sertype.type->ops->type_id, nullptr);
  EXPECT_EQ(sertype.type->ops->type_info, nullptr);
}

TEST(CdrSertype, WritesTheRosPayloadBytesAndReadsThemBack)
{
  Sertype sertype;
  std_msgs::msg::String message;
  message.data = "Hello World: 1";
  // SDK_DATA: a full sample, serialized through the type support.
  ddsi_serdata * serdata = ddsi_serdata_from_sample(sertype.type, SDK_DATA, &message);
  ASSERT_NE(serdata, nullptr);
  EXPECT_EQ(bytes_of(serdata), kHello);

  // A reference to the bytes, as the transmit path takes them.
  ddsrt_iovec_t ref{};
  // Offset 8 skips the four header bytes and the length word, so the 5 bytes referenced are
  // "Hello"; the reference is released through the serdata this call returns.
  ddsi_serdata * held = ddsi_serdata_to_ser_ref(serdata, 8, 5, &ref);
  EXPECT_EQ(std::string(static_cast<const char *>(ref.iov_base), ref.iov_len), "Hello");
  ddsi_serdata_to_ser_unref(held, &ref);

  std_msgs::msg::String decoded;
  // Decodes from the same serdata after the reference is released, so taking a reference must not
  // consume the data.
  ASSERT_TRUE(ddsi_serdata_to_sample(serdata, &decoded, nullptr, nullptr));
  EXPECT_EQ(decoded, message);
  ddsi_serdata_unref(serdata);
}

TEST(CdrSertype, PiecesOfAReceivedPayloadAreJoined)
{
  Sertype sertype;
  // Trailing padding, as RTPS adds it, is kept and ignored by the decoder.
  Bytes padded = kHello;
  // One zero byte takes the payload from 23 to 24 bytes.
  padded.push_back(0);
  std::vector<ddsrt_iovec_t> pieces;
  // Cuts 24 bytes into pieces of 7, 7, 7 and 3; the min keeps the last piece inside the buffer.
  for (std::size_t at = 0; at < padded.size(); at += 7) {
    pieces.push_back(
      ddsrt_iovec_t{padded.data() + at, std::min<std::size_t>(7, padded.size() - at)});
  }
  ddsi_serdata * serdata = ddsi_serdata_from_ser_iov(
    sertype.type, SDK_DATA, static_cast<ddsrt_msg_iovlen_t>(pieces.size()), pieces.data(),
    padded.size());
  ASSERT_NE(serdata, nullptr);
  EXPECT_EQ(bytes_of(serdata), padded);
  const qz_dds::CdrView view = qz_dds::cdr_view(serdata);
  // The view reports the whole received length, padding included.
  EXPECT_EQ(view.size, padded.size());
  std_msgs::msg::String decoded;
  ASSERT_TRUE(ddsi_serdata_to_sample(serdata, &decoded, nullptr, nullptr));
  EXPECT_EQ(decoded.data, "Hello World: 1");
  ddsi_serdata_unref(serdata);
}

TEST(CdrSertype, MalformedPayloadsFailToDecodeWithoutCrashing)
{
  Sertype sertype;
  struct Case
  {
    const char * name;
    Bytes bytes;
  };
  // No bytes; a header without a length word; a length far beyond the data; a length of 5 with
  // only two bytes after it.
  const std::vector<Case> cases = {
    {"empty", {}},
    {"header only", {0x00, 0x01, 0x00, 0x00}},
    {"length past the end", {0x00, 0x01, 0x00, 0x00, 0xff, 0xff, 0xff, 0x7f, 'a', 0}},
    {"truncated body", {0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 'a', 'b'}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    // Building the serdata takes any bytes; the failure must come from to_sample.
    ddsi_serdata * serdata = qz_dds::make_cdr_serdata(sertype.type, c.bytes.data(), c.bytes.size());
    ASSERT_NE(serdata, nullptr);
    std_msgs::msg::String decoded;
    EXPECT_FALSE(ddsi_serdata_to_sample(serdata, &decoded, nullptr, nullptr));
    ddsi_serdata_unref(serdata);
  }
}

TEST(CdrSertype, KeyOnlySamplesCarryNoPayload)
{
  Sertype sertype;
  std_msgs::msg::String message;
  message.data = "x";
  ddsi_serdata * data = ddsi_serdata_from_sample(sertype.type, SDK_DATA, &message);
  ASSERT_NE(data, nullptr);
  // What Cyclone keeps per instance, and what an unregister or dispose carries.
  ddsi_serdata * untyped = ddsi_serdata_to_untyped(data);
  ASSERT_NE(untyped, nullptr);
  EXPECT_EQ(ddsi_serdata_size(untyped), 0u);
  EXPECT_TRUE(ddsi_serdata_untyped_to_sample(sertype.type, untyped, &message, nullptr, nullptr));
  ddsi_serdata * key = ddsi_serdata_from_sample(sertype.type, SDK_KEY, &message);
  ASSERT_NE(key, nullptr);
  // A key serdata has no CDR data behind it, and since nothing is keyed it equals the data serdata
  // it was made from.
  EXPECT_EQ(qz_dds::cdr_view(key).data, nullptr);
  EXPECT_TRUE(ddsi_serdata_eqkey(key, data));
  // Each of the three serdata holds its own reference and is released here.
  for (ddsi_serdata * serdata : {data, untyped, key}) {
    ddsi_serdata_unref(serdata);
  }
}

}  // namespace
