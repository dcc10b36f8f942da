// The 4-byte header in front of every DDS payload: a big-endian
// representation identifier and two option bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace rosidl_typesupport_qz::cdr
{

inline constexpr std::size_t kEncapsulationSize = 4;

enum class ByteOrder
{
  little,
  big
};

// What we write: CDR (XCDR1), little-endian, options 0.
inline constexpr std::uint8_t kCdrLittleEndianHeader[kEncapsulationSize] = {0x00, 0x01, 0x00, 0x00};

// The byte order of a plain CDR payload, or nothing when the payload is too
// short for a header or uses another representation (parameter lists, XCDR2).
// The option bytes are ignored: some writers count padding in them.
std::optional<ByteOrder> read_encapsulation(const std::uint8_t * data, std::size_t size);

}  // namespace rosidl_typesupport_qz::cdr
