// A Fast DDS data type that defers to our message type support: the payload
// is exactly what the type support writes (encapsulation + XCDR1 body).
#pragma once

#include <fastdds/dds/topic/TopicDataType.hpp>

#include "rclcpp/detail/type_ops.hpp"

namespace qz_dds
{

class GenericType : public eprosima::fastdds::dds::TopicDataType
{
public:
  explicit GenericType(const rclcpp::detail::TypeOps & ops);

  bool serialize(void * data, eprosima::fastrtps::rtps::SerializedPayload_t * payload) override;
  bool deserialize(eprosima::fastrtps::rtps::SerializedPayload_t * payload, void * data) override;
  std::function<uint32_t()> getSerializedSizeProvider(void * data) override;
  void * createData() override;
  void deleteData(void * data) override;
  bool getKey(void * data, eprosima::fastrtps::rtps::InstanceHandle_t * handle, bool force_md5) override;

private:
  rclcpp::detail::TypeOps ops_;
};

}  // namespace qz_dds
