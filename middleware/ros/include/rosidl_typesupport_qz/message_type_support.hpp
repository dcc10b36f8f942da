// Type support: what the client library needs to know about a message type to
// put it on DDS. Every message struct has one, reached through
// get_message_type_support<T>().
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rosidl_typesupport_qz
{

struct MessageTypeSupport
{
  const char * ros_name;   // "sensor_msgs/msg/Imu"
  const char * dds_name;   // "sensor_msgs::msg::dds_::Imu_"
  const char * type_hash;  // "RIHS01_<64 lowercase hex digits>"

  // Upper bound of the serialized size of the message, encapsulation included
  // (the generic codec gives the exact size: it is what serialize writes).
  std::size_t (*max_serialized_size)(const void * message);
  // Writes the whole DDS payload: the 4-byte encapsulation header (CDR,
  // little-endian) followed by the XCDR1 body. `out` is replaced.
  void (*serialize)(const void * message, std::vector<std::uint8_t> & out);
  // Reads a whole DDS payload (encapsulation header included) into `message`.
  // Returns false for malformed, truncated or unsupported input; never reads
  // past `size` and never allocates more than the input can justify.
  bool (*deserialize)(const std::uint8_t * data, std::size_t size, void * message);
  // Writes the whole DDS payload into `buffer` (for example a DDS sample's own
  // storage, saving a copy) and returns the bytes written: exactly
  // max_serialized_size(message). Returns 0 and writes nothing when `capacity`
  // is smaller than that.
  std::size_t (*serialize_to)(const void * message, std::uint8_t * buffer, std::size_t capacity);
};

// Specialised for every message type in that type's header.
template <typename MessageT>
const MessageTypeSupport & get_message_type_support();

}  // namespace rosidl_typesupport_qz
