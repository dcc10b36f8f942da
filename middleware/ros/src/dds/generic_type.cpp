/*
 * Adapts the message's TypeOps to a Fast DDS TopicDataType. On writing, the type support
 * serializes into a per-thread buffer that is copied into the Fast DDS payload; on reading, it
 * decodes the payload bytes directly. Samples are created and freed through TypeOps, and the type
 * is keyless, with no type object or type information.
 */
#include "dds/generic_type.hpp"

#include <cstring>
#include <limits>
#include <vector>

namespace qz_dds
{

namespace
{
// Preallocated payload size for writers and readers; larger samples make the
// history reallocate (PREALLOCATED_WITH_REALLOC).
constexpr uint32_t kInitialPayloadSize = 512;
}  // namespace

GenericType::GenericType(const rclcpp::detail::TypeOps & ops) : ops_(ops)
{
  // The DDS type name is the only thing peers match on, because no type object is sent.
  setName(ops.support->dds_name);
  m_typeSize = kInitialPayloadSize;
  m_isGetKeyDefined = false;
  // No XTypes type object: peers match by type name, as with rmw_fastrtps.
  auto_fill_type_object(false);
  auto_fill_type_information(false);
}

bool GenericType::serialize(void * data, eprosima::fastrtps::rtps::SerializedPayload_t * payload)
{
  // Each thread reuses its own buffer, so a write does not allocate a new buffer every time and
  // writers on different threads do not share it.
  thread_local std::vector<std::uint8_t> buffer;
  try {
    ops_.support->serialize(data, buffer);
  } catch (const std::exception &) {
    return false;
  }
  // A sample larger than the payload buffer makes the write fail rather than being truncated.
  if (buffer.size() > payload->max_size) {
    return false;
  }
  std::memcpy(payload->data, buffer.data(), buffer.size());
  payload->length = static_cast<uint32_t>(buffer.size());
  // Byte 1 of the encapsulation header tells the byte order: for example, 00 00 is big-endian and
  // 00 01 is little-endian.
  payload->encapsulation = buffer.size() > 1 && buffer[1] == 0 ? CDR_BE : CDR_LE;
  return true;
}

bool GenericType::deserialize(eprosima::fastrtps::rtps::SerializedPayload_t * payload, void * data)
{
  return ops_.support->deserialize(payload->data, payload->length, data);
}

std::function<uint32_t()> GenericType::getSerializedSizeProvider(void * data)
{
  return [this, data]() -> uint32_t {
    const std::size_t size = ops_.support->max_serialized_size(data);
    // Sizes beyond 32 bits are clamped to the largest uint32_t.
    return size > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                       : static_cast<uint32_t>(size);
  };
}

void * GenericType::createData()
{
  return ops_.create();
}

void GenericType::deleteData(void * data)
{
  ops_.destroy(data);
}

bool GenericType::getKey(void *, eprosima::fastrtps::rtps::InstanceHandle_t *, bool)
{
  // Keyless: there is never a key to compute.
  return false;
}

}  // namespace qz_dds
