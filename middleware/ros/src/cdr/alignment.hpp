// XCDR1 alignment: every primitive sits at a multiple of its own size (8 at
// most), counted from the first byte after the encapsulation header.
#pragma once

#include <cstddef>

namespace rosidl_typesupport_qz::cdr
{

constexpr std::size_t align_up(std::size_t offset, std::size_t alignment)
{
  return (offset + alignment - 1) & ~(alignment - 1);
}

template <typename T>
constexpr std::size_t alignment_of_primitive()
{
  return sizeof(T) < 8 ? sizeof(T) : 8;
}

// Sequence lengths and string lengths are uint32.
inline constexpr std::size_t kLengthSize = 4;

}  // namespace rosidl_typesupport_qz::cdr
