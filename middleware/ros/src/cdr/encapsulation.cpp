/*
 * Reads the byte order from the encapsulation header. Byte 0 must be 0, and byte 1 selects big (0)
 * or little (1) endian; any other value yields nothing.
 */
#include "cdr/encapsulation.hpp"

namespace rosidl_typesupport_qz::cdr
{

std::optional<ByteOrder> read_encapsulation(const std::uint8_t * data, std::size_t size)
{
  if (data == nullptr || size < kEncapsulationSize || data[0] != 0x00) {
    return std::nullopt;
  }
  switch (data[1]) {
    case 0x00:
      return ByteOrder::big;
    case 0x01:
      return ByteOrder::little;
    default:
      return std::nullopt;
  }
}

}  // namespace rosidl_typesupport_qz::cdr
