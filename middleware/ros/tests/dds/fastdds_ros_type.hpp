// A Fast DDS data type over our message type support, for the plain Fast DDS
// participants the tests use as a ROS 2 node's middleware would be: the
// payload is exactly what the type support writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <vector>

#include <fastdds/dds/topic/TopicDataType.hpp>

#include "rclcpp/detail/type_ops.hpp"

namespace qz_test
{

class FastDdsRosType : public eprosima::fastdds::dds::TopicDataType
{
public:
  explicit FastDdsRosType(const rclcpp::detail::TypeOps & ops) : ops_(ops)
  {
    setName(ops.support->dds_name);
    m_typeSize = 512;
    m_isGetKeyDefined = false;
    // No XTypes type object: peers match by type name, as with rmw_fastrtps.
    auto_fill_type_object(false);
    auto_fill_type_information(false);
  }

  bool serialize(void * data, eprosima::fastrtps::rtps::SerializedPayload_t * payload) override
  {
    std::vector<std::uint8_t> buffer;
    ops_.support->serialize(data, buffer);
    if (buffer.size() > payload->max_size) {
      return false;
    }
    std::memcpy(payload->data, buffer.data(), buffer.size());
    payload->length = static_cast<std::uint32_t>(buffer.size());
    payload->encapsulation = CDR_LE;
    return true;
  }

  bool deserialize(eprosima::fastrtps::rtps::SerializedPayload_t * payload, void * data) override
  {
    return ops_.support->deserialize(payload->data, payload->length, data);
  }

  std::function<std::uint32_t()> getSerializedSizeProvider(void * data) override
  {
    return [this, data]() -> std::uint32_t {
      const std::size_t size = ops_.support->max_serialized_size(data);
      return size > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(size);
    };
  }

  void * createData() override
  {
    return ops_.create();
  }
  void deleteData(void * data) override
  {
    ops_.destroy(data);
  }
  bool getKey(void *, eprosima::fastrtps::rtps::InstanceHandle_t *, bool) override
  {
    return false;
  }

private:
  rclcpp::detail::TypeOps ops_;
};

}  // namespace qz_test
