// Recomputes each type's RIHS01 hash from our own field lists, the way
// rosidl does (sha256 of the JSON type description, REP 2011), and compares it
// with the hash the type announces. A renamed, reordered, retyped or missing
// field changes the hash, so this pins the field lists to ROS's definitions.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

#include "all_message_types.hpp"
#include "msg/descriptors/all.hpp"

namespace
{

namespace cdr = rosidl_typesupport_qz::cdr;

// rosidl FieldType ids.
template <typename T>
constexpr int primitive_type_id()
{
  // Each branch is chosen at compile time; only the one whose type equals T is kept.
  if constexpr (std::is_same_v<T, bool>) {
    return 15;
  }
  if constexpr (std::is_same_v<T, float>) {
    return 10;
  }
  if constexpr (std::is_same_v<T, double>) {
    return 11;
  }
  if constexpr (std::is_same_v<T, std::int8_t>) {
    return 2;
  }
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    return 3;
  }
  if constexpr (std::is_same_v<T, std::int16_t>) {
    return 4;
  }
  if constexpr (std::is_same_v<T, std::uint16_t>) {
    return 5;
  }
  if constexpr (std::is_same_v<T, std::int32_t>) {
    return 6;
  }
  if constexpr (std::is_same_v<T, std::uint32_t>) {
    return 7;
  }
  if constexpr (std::is_same_v<T, std::int64_t>) {
    return 8;
  }
  if constexpr (std::is_same_v<T, std::uint64_t>) {
    return 9;
  }
}
// Ids for elements that are not primitives; an array adds kArrayOffset and an unbounded sequence
// adds kUnboundedSequenceOffset to the element's id, e.g. an array of float gives 10 + 48 = 58 and
// a sequence of strings 17 + 144 = 161.
constexpr int kNested = 1;
constexpr int kString = 17;
constexpr int kBoundedString = 21;
constexpr int kArrayOffset = 48;
constexpr int kUnboundedSequenceOffset = 144;

using Descriptions = std::map<std::string, std::string>;  // type name -> JSON, sorted by name

// Declared ahead because element_type and describe call each other for nested message fields.
template <typename T>
void describe(Descriptions & all);

// Sets the type id, the string capacity and the nested type name for one element type; a
// StringBound of 0 selects the unbounded string id and capacity 0, and a nested message also gets
// its own description added to `all`.
template <typename Element, std::size_t StringBound>
void element_type(int & id, int & string_capacity, std::string & nested, Descriptions & all)
{
  if constexpr (std::is_same_v<Element, std::string>) {
    id = StringBound ? kBoundedString : kString;
    string_capacity = static_cast<int>(StringBound);
  } else if constexpr (cdr::Message<Element>) {
    id = kNested;
    nested = cdr::MessageDescriptor<Element>::ros_name;
    describe<Element>(all);
  } else {
    id = primitive_type_id<Element>();
  }
}

template <typename T>
void describe(Descriptions & all)
{
  // Stops at a type already described, so a nested type used by several fields, or by several
  // types, appears once in `all`.
  const std::string name = cdr::MessageDescriptor<T>::ros_name;
  if (all.count(name)) {
    return;
  }
  // Fields are joined in the order for_each_field visits them; that order is part of the hashed
  // text.
  std::string fields;
  cdr::for_each_field<T>([&](const auto & f) {
    using FieldT = std::decay_t<decltype(f)>;
    using Member = typename FieldT::member_type;
    int id = 0;
    int capacity = 0;
    int string_capacity = 0;
    std::string nested;
    // Only fixed arrays record a capacity (their length); sequences and plain fields keep capacity
    // 0.
    if constexpr (cdr::is_std_array<Member>::value) {
      element_type<typename Member::value_type, FieldT::string_bound>(
        id, string_capacity, nested, all);
      id += kArrayOffset;
      capacity = static_cast<int>(std::tuple_size_v<Member>);
    } else if constexpr (cdr::is_std_vector<Member>::value) {
      element_type<typename Member::value_type, FieldT::string_bound>(
        id, string_capacity, nested, all);
      id += kUnboundedSequenceOffset;
    } else {
      element_type<Member, FieldT::string_bound>(id, string_capacity, nested, all);
    }
    if (!fields.empty()) {
      fields += ", ";
    }
    // The exact spacing after commas and colons is part of the hashed text: different whitespace
    // gives a different hash.
    fields += "{\"name\": \"" + std::string(f.name) +
              "\", \"type\": {\"type_id\": " + std::to_string(id) +
              ", \"capacity\": " + std::to_string(capacity) +
              ", \"string_capacity\": " + std::to_string(string_capacity) +
              ", \"nested_type_name\": \"" + nested + "\"}}";
  });
  // Stored only after every field is visited, so the descriptions of nested types are already in
  // `all`.
  all[name] = "{\"type_name\": \"" + name + "\", \"fields\": [" + fields + "]}";
}

std::string sha256_hex(const std::string & text)
{
  // EXPECT_EQ rather than ASSERT_EQ because gtest's ASSERT macros need a void function; `length`
  // comes back as the digest size, 32 for SHA-256.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr), 1);
  static const char * hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first, giving two lowercase hex digits per byte, the form the type support test
    // checks.
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 0xF];
  }
  return out;
}

template <typename T>
std::string type_hash_of()
{
  Descriptions all;
  describe<T>(all);
  const std::string name = cdr::MessageDescriptor<T>::ros_name;
  std::string referenced;
  // std::map iterates in name order, so referenced types are listed sorted by name, with the
  // described type itself left out.
  for (const auto & [other, json] : all) {
    if (other != name) {
      referenced += (referenced.empty() ? "" : ", ") + json;
    }
  }
  return "RIHS01_" + sha256_hex(
                       "{\"type_description\": " + all[name] +
                       ", \"referenced_type_descriptions\": [" + referenced + "]}");
}

template <typename T>
class TypeHashTest : public ::testing::Test
{
};

TYPED_TEST_SUITE(TypeHashTest, qz_ros_test::AllMessageTypes);

TYPED_TEST(TypeHashTest, MatchesTheHashComputedFromTheFieldList)
{
  // Pins the field list to the hash the descriptor states, then the next check requires the type
  // support to announce that same string.
  EXPECT_EQ(type_hash_of<TypeParam>(), cdr::MessageDescriptor<TypeParam>::type_hash);
  EXPECT_STREQ(
    rosidl_typesupport_qz::get_message_type_support<TypeParam>().type_hash,
    cdr::MessageDescriptor<TypeParam>::type_hash);
}

// Published values, as seen by `ros2 topic info --verbose` on Jazzy.
TEST(TypeHash, KnownPublishedValues)
{
  // Checked against fixed strings, so this does not depend on the hashes the descriptors state.
  EXPECT_EQ(
    type_hash_of<std_msgs::msg::String>(),
    "RIHS01_df668c740482bbd48fb39d76a70dfd4bd59db1288021743503259e948f6b1a18");
  EXPECT_EQ(
    type_hash_of<geometry_msgs::msg::Twist>(),
    "RIHS01_9c45bf16fe0983d80e3cfe750d6835843d265a9a6c46bd2e609fcddde6fb8d2a");
  EXPECT_EQ(
    type_hash_of<rmw_dds_common::msg::ParticipantEntitiesInfo>(),
    "RIHS01_91a0593bacdcc50ea9bdcf849a938b128412cc1ea821245c663bcd26f83c295e");
}

}  // namespace
