// The per-type field list the generic CDR codec walks. Each message type
// specializes MessageDescriptor with its names, its type hash and a tuple of
// fields in wire order; nothing else about a type is written by hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace rosidl_typesupport_qz::cdr
{

// One member of a message. `StringBound` is the capacity of a bounded string
// (string<=N); 0 means unbounded.
template <typename Struct, typename Member, std::size_t StringBound = 0>
struct Field
{
  using struct_type = Struct;
  using member_type = Member;
  static constexpr std::size_t string_bound = StringBound;

  const char * name;
  Member Struct::*member;
};

template <typename Struct, typename Member>
constexpr Field<Struct, Member> field(const char * name, Member Struct::*member)
{
  return {name, member};
}

template <std::size_t Bound, typename Struct>
constexpr Field<Struct, std::string, Bound> bounded_string(
  const char * name, std::string Struct::*member)
{
  static_assert(Bound > 0, "a bounded string needs a positive bound");
  return {name, member};
}

// Specialized per message type with:
//   static constexpr const char * ros_name;   "pkg/msg/Type"
//   static constexpr const char * dds_name;   "pkg::msg::dds_::Type_"
//   static constexpr const char * type_hash;  "RIHS01_..."
//   static constexpr auto fields;             std::tuple of Field, in wire order
template <typename T>
struct MessageDescriptor;

template <typename T>
concept Message = requires
{
  MessageDescriptor<T>::fields;
};

// Calls fn(field) for every field of T, in order.
template <Message T, typename Fn>
constexpr void for_each_field(Fn && fn)
{
  std::apply([&](const auto &... f) { (fn(f), ...); }, MessageDescriptor<T>::fields);
}

// Calls pred(field) in order while it answers true; answers whether all did.
template <Message T, typename Pred>
constexpr bool all_fields(Pred && pred)
{
  return std::apply(
    [&](const auto &... f) { return (pred(f) && ...); }, MessageDescriptor<T>::fields);
}

template <typename T>
inline constexpr bool is_primitive_v = std::is_arithmetic_v<T>;

template <typename T>
struct is_std_array : std::false_type
{
};
template <typename T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type
{
};

template <typename T>
struct is_std_vector : std::false_type
{
};
template <typename T, typename A>
struct is_std_vector<std::vector<T, A>> : std::true_type
{
};

}  // namespace rosidl_typesupport_qz::cdr

// Declares the descriptor of Pkg::msg::Name; the ROS and DDS names follow from
// the package and type names. Field expressions may use `M` for the struct.
#define QZ_ROS_MESSAGE_DESCRIPTOR(Pkg, Name, TypeHash, ...)                  \
  template <>                                                                \
  struct MessageDescriptor<Pkg::msg::Name>                                   \
  {                                                                          \
    using M = Pkg::msg::Name;                                                \
    static constexpr const char * ros_name = #Pkg "/msg/" #Name;             \
    static constexpr const char * dds_name = #Pkg "::msg::dds_::" #Name "_"; \
    static constexpr const char * type_hash = TypeHash;                      \
    static constexpr auto fields = std::make_tuple(__VA_ARGS__);             \
  };
