// Builds the type-erased MessageTypeSupport of a message type from its
// descriptor and the generic codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cdr/cdr_decoder.hpp"
#include "cdr/cdr_encoder.hpp"
#include "rosidl_typesupport_qz/message_type_support.hpp"

namespace rosidl_typesupport_qz::cdr
{

// Adapts the typed codec to void-pointer callbacks. Every function casts its argument back to T,
// so the pointer passed in must point at a T.
template <Message T>
struct ErasedCodec
{
  // Not a bound but the exact size of this message, header included, since serialized_size sums
  // the real string and sequence lengths.
  static std::size_t max_size(const void * message)
  {
    return serialized_size(*static_cast<const T *>(message));
  }

  static void serialize(const void * message, std::vector<std::uint8_t> & out)
  {
    const T & typed = *static_cast<const T *>(message);
    // Resizing to the exact size before encode_into keeps its unchecked writes inside out.
    out.resize(serialized_size(typed));
    encode_into(typed, out.data());
  }

  static std::size_t serialize_to(const void * message, std::uint8_t * buffer, std::size_t capacity)
  {
    const T & typed = *static_cast<const T *>(message);
    // 0 means failure: a null buffer, or one smaller than the exact size. No bytes are written in
    // that case.
    if (buffer == nullptr || serialized_size(typed) > capacity) {
      return 0;
    }
    return encode_into(typed, buffer);
  }

  static bool deserialize(const std::uint8_t * data, std::size_t size, void * message)
  {
    return decode(data, size, *static_cast<T *>(message));
  }
};

// One constant per message type, built at compile time from the descriptor's names and hash plus
// the four ErasedCodec functions.
template <Message T>
inline constexpr MessageTypeSupport type_support_of{
  MessageDescriptor<T>::ros_name, MessageDescriptor<T>::dds_name, MessageDescriptor<T>::type_hash,
  &ErasedCodec<T>::max_size,      &ErasedCodec<T>::serialize,     &ErasedCodec<T>::deserialize,
  &ErasedCodec<T>::serialize_to,
};

}  // namespace rosidl_typesupport_qz::cdr

// Defines get_message_type_support<Type>() in a .cpp that sees Type's descriptor.
#define QZ_ROS_DEFINE_MESSAGE_TYPE_SUPPORT(Type)              \
  template <>                                                 \
  const rosidl_typesupport_qz::MessageTypeSupport &           \
  rosidl_typesupport_qz::get_message_type_support<Type>()     \
  {                                                           \
    return rosidl_typesupport_qz::cdr::type_support_of<Type>; \
  }
