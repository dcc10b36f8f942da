// A peer that sends bytes which are not a valid message of the topic's type:
// the reader skips them and keeps delivering the rest.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>
#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/publisher/DataWriter.hpp>
#include <fastdds/dds/publisher/Publisher.hpp>
#include <fastdds/dds/topic/TopicDataType.hpp>

#include "ros_fixture.hpp"
#include "std_msgs/msg/string.hpp"

namespace
{

namespace dds = eprosima::fastdds::dds;

using Bytes = std::vector<std::uint8_t>;

// Claims to be std_msgs/String but writes whatever bytes it is given.
class RawStringType : public dds::TopicDataType
{
public:
  RawStringType()
  {
    setName("std_msgs::msg::dds_::String_");
    m_typeSize = 256;
    m_isGetKeyDefined = false;
    auto_fill_type_object(false);
    auto_fill_type_information(false);
  }
  bool serialize(void * data, eprosima::fastrtps::rtps::SerializedPayload_t * payload) override
  {
    const auto & bytes = *static_cast<Bytes *>(data);
    std::memcpy(payload->data, bytes.data(), bytes.size());
    payload->length = static_cast<uint32_t>(bytes.size());
    return true;
  }
  bool deserialize(eprosima::fastrtps::rtps::SerializedPayload_t *, void *) override
  {
    return false;
  }
  std::function<uint32_t()> getSerializedSizeProvider(void * data) override
  {
    return [data] { return static_cast<uint32_t>(static_cast<Bytes *>(data)->size()); };
  }
  void * createData() override
  {
    return new Bytes();
  }
  void deleteData(void * data) override
  {
    delete static_cast<Bytes *>(data);
  }
  bool getKey(void *, eprosima::fastrtps::rtps::InstanceHandle_t *, bool) override
  {
    return false;
  }
};

Bytes string_payload(const std::string & text)
{
  Bytes bytes = {0x00, 0x01, 0x00, 0x00};
  const auto length = static_cast<std::uint32_t>(text.size() + 1);
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<std::uint8_t>(length >> shift));
  }
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

using MalformedTest = qz_test::RosTest;

TEST_F(MalformedTest, BadSamplesAreDroppedAndGoodOnesStillArrive)
{
  auto node = std::make_shared<rclcpp::Node>("receiver");
  std::vector<std::string> received;
  auto subscription = node->create_subscription<std_msgs::msg::String>(
    "raw", 10, [&](const std_msgs::msg::String & message) { received.push_back(message.data); });

  dds::DomainParticipantQos qos;
  qos.transport().use_builtin_transports = false;
  qos.transport().user_transports.push_back(
    std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>());
  auto * factory = dds::DomainParticipantFactory::get_instance();
  auto * participant = factory->create_participant(0, qos);
  dds::TypeSupport type(new RawStringType());
  type.register_type(participant);
  auto * topic = participant->create_topic("rt/raw", type.get_type_name(), dds::TOPIC_QOS_DEFAULT);
  auto * publisher = participant->create_publisher(dds::PUBLISHER_QOS_DEFAULT);
  dds::DataWriterQos writer_qos = dds::DATAWRITER_QOS_DEFAULT;
  writer_qos.history().depth = 10;
  auto * writer = publisher->create_datawriter(topic, writer_qos);
  // Both sides must have matched, or the writer sends to nobody.
  ASSERT_TRUE(qz_test::eventually([&] {
    dds::PublicationMatchedStatus matched;
    writer->get_publication_matched_status(matched);
    return subscription->get_publisher_count() == 1 && matched.current_count == 1;
  }));

  const std::vector<Bytes> payloads = {
    string_payload("first"),
    {0x00, 0x01, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 'x'},  // length far past the end
    {0x00, 0x01},                                           // shorter than the header
    string_payload("second"),
  };
  for (auto payload : payloads) {
    ASSERT_TRUE(writer->write(&payload));
  }
  ASSERT_EQ(
    writer->wait_for_acknowledgments(eprosima::fastrtps::Duration_t(10, 0)),
    ReturnCode_t::RETCODE_OK);

  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  EXPECT_TRUE(qz_test::spin_until(executor, [&] { return received.size() == 2; }));
  EXPECT_EQ(received, (std::vector<std::string>{"first", "second"}));

  participant->delete_contained_entities();
  factory->delete_participant(participant);
}

}  // namespace
