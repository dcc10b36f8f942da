// Generic XCDR1 encoder over MessageDescriptor field lists. Encoding runs in
// two passes: serialized_size() computes the exact size, then encode_into()
// writes into a buffer of that size without further checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "cdr/alignment.hpp"
#include "cdr/encapsulation.hpp"
#include "cdr/message_descriptor.hpp"

namespace rosidl_typesupport_qz::cdr
{

template <typename>
inline constexpr bool unsupported_member_type = false;

// Body offset just after `value` when it is written at body offset `offset`.
template <typename T>
constexpr std::size_t end_offset(std::size_t offset, const T & value)
{
  if constexpr (is_primitive_v<T>) {
    return align_up(offset, alignment_of_primitive<T>()) + sizeof(T);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return align_up(offset, kLengthSize) + kLengthSize + value.size() + 1;
  } else if constexpr (is_std_array<T>::value || is_std_vector<T>::value) {
    using E = typename T::value_type;
    if constexpr (is_std_vector<T>::value) {
      static_assert(!std::is_same_v<E, bool>, "bool sequences are not supported");
      offset = align_up(offset, kLengthSize) + kLengthSize;
    }
    if constexpr (is_primitive_v<E>) {
      return value.empty()
               ? offset
               : align_up(offset, alignment_of_primitive<E>()) + value.size() * sizeof(E);
    } else {
      for (const auto & element : value) {
        offset = end_offset(offset, element);
      }
      return offset;
    }
  } else if constexpr (Message<T>) {
    for_each_field<T>([&](const auto & f) { offset = end_offset(offset, value.*(f.member)); });
    return offset;
  } else {
    static_assert(unsupported_member_type<T>, "no CDR mapping for this member type");
  }
}

// Whole payload size, encapsulation header included.
template <Message T>
std::size_t serialized_size(const T & message)
{
  return kEncapsulationSize + end_offset(0, message);
}

// Writes into a buffer known to be large enough; padding bytes are zeroed.
class Writer
{
public:
  explicit Writer(std::uint8_t * body) : body_(body) {}

  void pad_to(std::size_t alignment)
  {
    const std::size_t aligned = align_up(pos_, alignment);
    std::memset(body_ + pos_, 0, aligned - pos_);
    pos_ = aligned;
  }

  template <typename P>
  void put(P value)
  {
    pad_to(alignment_of_primitive<P>());
    if constexpr (std::is_same_v<P, bool>) {
      body_[pos_] = value ? 1 : 0;
    } else {
      std::memcpy(body_ + pos_, &value, sizeof(P));
    }
    pos_ += sizeof(P);
  }

  // A contiguous run of primitives, aligned to the element.
  template <typename P>
  void put_block(const P * values, std::size_t count)
  {
    pad_to(alignment_of_primitive<P>());
    std::memcpy(body_ + pos_, values, count * sizeof(P));
    pos_ += count * sizeof(P);
  }

  void put_bytes(const void * bytes, std::size_t size)
  {
    std::memcpy(body_ + pos_, bytes, size);
    pos_ += size;
  }

  std::size_t position() const
  {
    return pos_;
  }

private:
  std::uint8_t * body_;
  std::size_t pos_ = 0;
};

template <typename T>
void write_value(Writer & w, const T & value)
{
  if constexpr (is_primitive_v<T>) {
    w.put(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.put(static_cast<std::uint32_t>(value.size() + 1));
    w.put_bytes(value.data(), value.size());
    w.put(std::uint8_t{0});
  } else if constexpr (is_std_array<T>::value || is_std_vector<T>::value) {
    using E = typename T::value_type;
    if constexpr (is_std_vector<T>::value) {
      w.put(static_cast<std::uint32_t>(value.size()));
    }
    if constexpr (is_primitive_v<E> && !std::is_same_v<E, bool>) {
      if (!value.empty()) {
        w.put_block(value.data(), value.size());
      }
    } else {
      for (const auto & element : value) {
        write_value(w, element);
      }
    }
  } else {
    for_each_field<T>([&](const auto & f) { write_value(w, value.*(f.member)); });
  }
}

// Writes the header and body into `out`, which holds serialized_size(message)
// bytes; returns the number of bytes written.
template <Message T>
std::size_t encode_into(const T & message, std::uint8_t * out)
{
  std::memcpy(out, kCdrLittleEndianHeader, kEncapsulationSize);
  Writer w(out + kEncapsulationSize);
  write_value(w, message);
  return kEncapsulationSize + w.position();
}

}  // namespace rosidl_typesupport_qz::cdr
