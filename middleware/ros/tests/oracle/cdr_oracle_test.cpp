// Our CDR bytes against eProsima's generated Fast-CDR code, over every
// message type: same bytes for the same message, and each side decodes the
// other's payloads (little- and big-endian).
#include <gtest/gtest.h>

#include <fastcdr/Cdr.h>
#include <fastcdr/FastBuffer.h>
#include <fastdds/rtps/common/SerializedPayload.h>

#include <cstdint>
#include <string>
#include <vector>

#include "all_message_types.hpp"
#include "oracle_conversions.hpp"
#include "sample_message.hpp"
#include "type_support_calls.hpp"

namespace
{

using eprosima::fastrtps::rtps::SerializedPayload_t;
using qz_ros_test::Bytes;
using rosidl_typesupport_qz::get_message_type_support;

// As Fast DDS puts it on the wire: the generated TopicDataType.
template <typename T>
Bytes fastcdr_bytes(const T & message)
{
  // Converts our struct into the fastddsgen class first, so the two serializers below work from
  // the same field values.
  typename qz_ros_oracle::OracleOf<T>::type reference = qz_ros_oracle::to_oracle(message);
  typename qz_ros_oracle::OracleOf<T>::pubsub type;
  // The payload's capacity comes from the generated type's own size provider. serialize then
  // writes the encapsulation header and body and sets payload.length, which bounds the bytes
  // returned.
  SerializedPayload_t payload(type.getSerializedSizeProvider(&reference)());
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  // On failure the bytes written so far are still returned and then fail the comparison.
  EXPECT_TRUE(type.serialize(&reference, &payload));
  return Bytes(payload.data, payload.data + payload.length);
}

// Builds the big-endian form by driving a Fast-CDR stream directly, with the byte order and
// DDS_CDR mode chosen explicitly.
template <typename T>
Bytes fastcdr_big_endian_bytes(const T & message)
{
  using Reference = typename qz_ros_oracle::OracleOf<T>::type;
  const Reference reference = qz_ros_oracle::to_oracle(message);
  // The 4 extra bytes hold the encapsulation header that serialize_encapsulation writes before the
  // body.
  std::vector<char> buffer(4 + Reference::getCdrSerializedSize(reference));
  eprosima::fastcdr::FastBuffer fast_buffer(buffer.data(), buffer.size());
  eprosima::fastcdr::Cdr cdr(
    fast_buffer, eprosima::fastcdr::Cdr::BIG_ENDIANNESS, eprosima::fastcdr::Cdr::DDS_CDR);
  cdr.serialize_encapsulation();
  reference.serialize(cdr);
  // getSerializedDataLength counts the header plus body bytes actually written, so any unused tail
  // of the buffer is left out.
  return Bytes(
    buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(cdr.getSerializedDataLength()));
}

// Each of the three comparison tests below runs over this same list.
template <typename T>
std::vector<T> messages_to_compare()
{
  // Defaults (all sequences empty, Quaternion w = 1) and three filled
  // messages whose string lengths shift every later field's alignment.
  return {
    T{}, qz_ros_test::make_sample<T>(1), qz_ros_test::make_sample<T>(2),
    qz_ros_test::make_sample<T>(40)};
}

template <typename T>
class CdrOracleTest : public ::testing::Test
{
};

// Every test below is instantiated once per type in AllMessageTypes. Each such type therefore
// needs an OracleOf pair and a to_oracle overload, or the suite does not compile.
TYPED_TEST_SUITE(CdrOracleTest, qz_ros_test::AllMessageTypes);

TYPED_TEST(CdrOracleTest, DdsTypeNameMatchesFastddsgen)
{
  // The generated type reports its own name. Our type support's dds_name must equal it once the
  // "oracle::" namespace prefix is added.
  typename qz_ros_oracle::OracleOf<TypeParam>::pubsub type;
  // fastddsgen -typeros2 names it "oracle::<pkg>::msg::dds_::<Name>_".
  EXPECT_EQ(
    "oracle::" + std::string(get_message_type_support<TypeParam>().dds_name), type.getName());
}

TYPED_TEST(CdrOracleTest, SameBytesAsFastCdr)
{
  // Byte-for-byte equality, so the encapsulation header and every padding byte must match too.
  for (const TypeParam & message : messages_to_compare<TypeParam>()) {
    EXPECT_EQ(qz_ros_test::serialize(message), fastcdr_bytes(message));
  }
}

TYPED_TEST(CdrOracleTest, FastCdrDecodesOurBytes)
{
  using Reference = typename qz_ros_oracle::OracleOf<TypeParam>::type;
  for (const TypeParam & message : messages_to_compare<TypeParam>()) {
    Bytes bytes = qz_ros_test::serialize(message);
    // The constructor only reserves capacity; length is set separately after the copy so
    // deserialize sees all the bytes.
    SerializedPayload_t payload(static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), payload.data);
    payload.length = static_cast<std::uint32_t>(bytes.size());
    typename qz_ros_oracle::OracleOf<TypeParam>::pubsub type;
    Reference decoded;
    // ASSERT stops the test here, so a failed decode is never compared field by field.
    ASSERT_TRUE(type.deserialize(&payload, &decoded));
    EXPECT_TRUE(decoded == qz_ros_oracle::to_oracle(message));
  }
}

TYPED_TEST(CdrOracleTest, WeDecodeFastCdrBytesOfEitherByteOrder)
{
  for (const TypeParam & message : messages_to_compare<TypeParam>()) {
    // Each message is decoded twice: once from the PubSubType's output and once from the
    // hand-built big-endian stream.
    for (const Bytes & bytes : {fastcdr_bytes(message), fastcdr_big_endian_bytes(message)}) {
      TypeParam decoded;
      // bytes[1] is the low byte of the encapsulation identifier, which tells the byte order apart
      // in the failure message.
      ASSERT_TRUE(qz_ros_test::deserialize(bytes, decoded)) << "encapsulation " << int(bytes[1]);
      // Equality with the original struct, so decoding must restore every field, including
      // sequence lengths.
      EXPECT_EQ(decoded, message);
    }
  }
}

}  // namespace
