// Typed shorthands for calling a message's type support in tests.
#pragma once

#include <cstdint>
#include <vector>

#include "rosidl_typesupport_qz/message_type_support.hpp"

namespace qz_ros_test
{

using Bytes = std::vector<std::uint8_t>;

template <typename T>
Bytes serialize(const T & message)
{
  Bytes out;
  rosidl_typesupport_qz::get_message_type_support<T>().serialize(&message, out);
  return out;
}

template <typename T>
bool deserialize(const Bytes & bytes, T & message)
{
  return rosidl_typesupport_qz::get_message_type_support<T>().deserialize(
    bytes.data(), bytes.size(), &message);
}

}  // namespace qz_ros_test
