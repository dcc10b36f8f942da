// Generic XCDR1 decoder over MessageDescriptor field lists, for untrusted
// input: every read is bounds-checked, and a sequence is only allocated once
// the remaining bytes could hold its elements.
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

template <typename P>
P byteswap(P value)
{
  if constexpr (sizeof(P) == 1) {
    return value;
  } else {
    using U = std::conditional_t<
      sizeof(P) == 2, std::uint16_t,
      std::conditional_t<sizeof(P) == 4, std::uint32_t, std::uint64_t>>;
    static_assert(sizeof(U) == sizeof(P));
    U bits;
    std::memcpy(&bits, &value, sizeof bits);
    if constexpr (sizeof(P) == 2) {
      bits = __builtin_bswap16(bits);
    } else if constexpr (sizeof(P) == 4) {
      bits = __builtin_bswap32(bits);
    } else {
      bits = __builtin_bswap64(bits);
    }
    std::memcpy(&value, &bits, sizeof bits);
    return value;
  }
}

// Fewest body bytes any value of T can occupy (alignment padding aside); a
// sequence count above remaining / min_wire_size is malformed.
template <typename T>
constexpr std::size_t min_wire_size()
{
  if constexpr (is_primitive_v<T>) {
    return sizeof(T);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return kLengthSize + 1;
  } else if constexpr (is_std_vector<T>::value) {
    return kLengthSize;
  } else if constexpr (is_std_array<T>::value) {
    return std::tuple_size_v<T> * min_wire_size<typename T::value_type>();
  } else {
    return std::apply(
      [](const auto &... f) {
        return (min_wire_size<typename std::decay_t<decltype(f)>::member_type>() + ... + 0);
      },
      MessageDescriptor<T>::fields);
  }
}

template <ByteOrder Order>
class Reader
{
public:
  Reader(const std::uint8_t * body, std::size_t size) : body_(body), size_(size) {}

  template <typename P>
  bool get(P & value)
  {
    if (!skip_to(alignment_of_primitive<P>()) || size_ - pos_ < sizeof(P)) {
      return false;
    }
    if constexpr (std::is_same_v<P, bool>) {
      // Only 0 and 1 are booleans; anything else means the stream is off track.
      if (body_[pos_] > 1) {
        return false;
      }
      value = body_[pos_] == 1;
    } else {
      std::memcpy(&value, body_ + pos_, sizeof(P));
      if constexpr (Order == ByteOrder::big) {
        value = byteswap(value);
      }
    }
    pos_ += sizeof(P);
    return true;
  }

  // `count` aligned primitives; the caller has checked they fit.
  template <typename P>
  void get_block(P * values, std::size_t count)
  {
    std::memcpy(values, body_ + pos_, count * sizeof(P));
    if constexpr (Order == ByteOrder::big) {
      for (std::size_t i = 0; i < count; ++i) {
        values[i] = byteswap(values[i]);
      }
    }
    pos_ += count * sizeof(P);
  }

  // Moves to the next multiple of `alignment`; false when that is past the end.
  bool skip_to(std::size_t alignment)
  {
    const std::size_t aligned = align_up(pos_, alignment);
    if (aligned > size_) {
      return false;
    }
    pos_ = aligned;
    return true;
  }

  // The next `size` bytes, unaligned, or nullptr when they are not there.
  const std::uint8_t * take(std::size_t size)
  {
    if (size_ - pos_ < size) {
      return nullptr;
    }
    const std::uint8_t * bytes = body_ + pos_;
    pos_ += size;
    return bytes;
  }

  std::size_t remaining() const
  {
    return size_ - pos_;
  }

private:
  const std::uint8_t * body_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

template <std::size_t StringBound = 0, ByteOrder Order, typename T>
bool read_value(Reader<Order> & r, T & value)
{
  if constexpr (is_primitive_v<T>) {
    return r.get(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    std::uint32_t length = 0;
    if (!r.get(length) || length == 0 || length > r.remaining()) {
      return false;
    }
    if (StringBound != 0 && length - 1 > StringBound) {
      return false;
    }
    const std::uint8_t * bytes = r.take(length);
    if (bytes[length - 1] != 0) {
      return false;
    }
    value.assign(reinterpret_cast<const char *>(bytes), length - 1);
    return true;
  } else if constexpr (is_std_array<T>::value || is_std_vector<T>::value) {
    using E = typename T::value_type;
    std::size_t count = 0;
    if constexpr (is_std_array<T>::value) {
      count = std::tuple_size_v<T>;
    } else {
      static_assert(!std::is_same_v<E, bool>, "bool sequences are not supported");
      std::uint32_t wire_count = 0;
      if (!r.get(wire_count)) {
        return false;
      }
      count = wire_count;
      if (count == 0) {
        value.clear();
        return true;
      }
    }
    if constexpr (is_primitive_v<E> && !std::is_same_v<E, bool>) {
      if (!r.skip_to(alignment_of_primitive<E>()) || r.remaining() / sizeof(E) < count) {
        return false;
      }
      if constexpr (is_std_vector<T>::value) {
        value.resize(count);
      }
      r.get_block(value.data(), count);
      return true;
    } else {
      if constexpr (is_std_vector<T>::value) {
        if (r.remaining() / min_wire_size<E>() < count) {
          return false;
        }
        value.resize(count);
      }
      for (auto & element : value) {
        if (!read_value(r, element)) {
          return false;
        }
      }
      return true;
    }
  } else {
    return all_fields<T>([&](const auto & f) {
      return read_value<std::decay_t<decltype(f)>::string_bound>(r, value.*(f.member));
    });
  }
}

// Decodes a whole payload, header included. Trailing bytes after the last
// field are padding and ignored. On failure `message` holds whatever was
// decoded before the fault.
template <Message T>
bool decode(const std::uint8_t * data, std::size_t size, T & message)
{
  const auto order = read_encapsulation(data, size);
  if (!order) {
    return false;
  }
  const std::uint8_t * body = data + kEncapsulationSize;
  const std::size_t body_size = size - kEncapsulationSize;
  if (*order == ByteOrder::little) {
    Reader<ByteOrder::little> r(body, body_size);
    return read_value(r, message);
  }
  Reader<ByteOrder::big> r(body, body_size);
  return read_value(r, message);
}

}  // namespace rosidl_typesupport_qz::cdr
