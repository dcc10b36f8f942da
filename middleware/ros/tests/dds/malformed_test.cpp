// A peer that sends bytes which are not a valid message of the topic's type:
// the reader skips them, keeps delivering the rest, and its warnings about
// them stay bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>
#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/publisher/DataWriter.hpp>
#include <fastdds/dds/publisher/Publisher.hpp>
#include <fastdds/dds/topic/TopicDataType.hpp>

#include "qz_bounded_log/bounded_log.hpp"
#include "qz_test_support/flood.hpp"
#include "rcl/console_log.hpp"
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
  // Uses the DDS type name of std_msgs/String so the ROS subscription on rt/raw matches this
  // writer; m_typeSize is the largest serialized size Fast DDS reserves for one sample.
  RawStringType()
  {
    setName("std_msgs::msg::dds_::String_");
    m_typeSize = 256;
    m_isGetKeyDefined = false;
    auto_fill_type_object(false);
    auto_fill_type_information(false);
  }
  // Copies the caller's bytes verbatim, encapsulation header included, so the test controls
  // exactly what goes on the wire.
  bool serialize(void * data, eprosima::fastrtps::rtps::SerializedPayload_t * payload) override
  {
    const auto & bytes = *static_cast<Bytes *>(data);
    std::memcpy(payload->data, bytes.data(), bytes.size());
    payload->length = static_cast<uint32_t>(bytes.size());
    return true;
  }
  // Reports failure unconditionally; this type is only written in these tests and never read back.
  bool deserialize(eprosima::fastrtps::rtps::SerializedPayload_t *, void *) override
  {
    return false;
  }
  // Reports the same byte count that serialize copies, read from the same Bytes object.
  std::function<uint32_t()> getSerializedSizeProvider(void * data) override
  {
    return [data] { return static_cast<uint32_t>(static_cast<Bytes *>(data)->size()); };
  }
  // createData and deleteData allocate and free a Bytes, matching the casts in serialize and the
  // size provider.
  void * createData() override
  {
    return new Bytes();
  }
  void deleteData(void * data) override
  {
    delete static_cast<Bytes *>(data);
  }
  // No key: this matches m_isGetKeyDefined being false, so the writer treats the topic as keyless.
  bool getKey(void *, eprosima::fastrtps::rtps::InstanceHandle_t *, bool) override
  {
    return false;
  }
};

// Builds a well-formed CDR std_msgs/String: the 4-byte little-endian encapsulation header, the
// length including the terminating NUL as a little-endian uint32, then the characters and the NUL.
// For "first" that is header, 06 00 00 00, the five letters and 0, which is 14 bytes.
Bytes string_payload(const std::string & text)
{
  Bytes bytes = {0x00, 0x01, 0x00, 0x00};
  const auto length = static_cast<std::uint32_t>(text.size() + 1);
  // Shifts 0, 8, 16 and 24 emit the low byte first, which is the little-endian order the header
  // declares.
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<std::uint8_t>(length >> shift));
  }
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// A Fast DDS participant writing raw bytes on rt/raw.
class RawWriter
{
public:
  // Built-in transports are off and only UDPv4 is added, so samples cross the network stack; depth
  // sets the writer's history so a burst stays stored until it is acknowledged.
  explicit RawWriter(int depth)
  {
    dds::DomainParticipantQos qos;
    qos.transport().use_builtin_transports = false;
    qos.transport().user_transports.push_back(
      std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>());
    participant_ = factory()->create_participant(0, qos);
    // The type is registered before create_topic, which refers to it by the registered name.
    type_.register_type(participant_);
    auto * topic =
      participant_->create_topic("rt/raw", type_.get_type_name(), dds::TOPIC_QOS_DEFAULT);
    auto * publisher = participant_->create_publisher(dds::PUBLISHER_QOS_DEFAULT);
    dds::DataWriterQos writer_qos = dds::DATAWRITER_QOS_DEFAULT;
    writer_qos.history().depth = depth;
    writer_ = publisher->create_datawriter(topic, writer_qos);
  }
  // Contained entities are deleted before the participant, since Fast DDS will not delete a
  // participant that still owns entities.
  ~RawWriter()
  {
    participant_->delete_contained_entities();
    factory()->delete_participant(participant_);
  }
  RawWriter(const RawWriter &) = delete;
  RawWriter & operator=(const RawWriter &) = delete;

  // Both sides must have matched, or the writer sends to nobody.
  bool matched(const rclcpp::SubscriptionBase & subscription)
  {
    // Requires both directions: the subscription counts one publisher and this writer counts one
    // matched reader.
    return qz_test::eventually([&] {
      dds::PublicationMatchedStatus status;
      writer_->get_publication_matched_status(status);
      return subscription.get_publisher_count() == 1 && status.current_count == 1;
    });
  }
  // The Bytes is taken by value and its address passed as the sample, which serialize casts back
  // to Bytes.
  bool write(Bytes payload)
  {
    return writer_->write(&payload);
  }
  // Blocks up to 10 s until every matched reader has acknowledged every sample; any other return
  // code yields false.
  bool acknowledged()
  {
    return writer_->wait_for_acknowledgments(eprosima::fastrtps::Duration_t(10, 0)) ==
           ReturnCode_t::RETCODE_OK;
  }

private:
  static dds::DomainParticipantFactory * factory()
  {
    return dds::DomainParticipantFactory::get_instance();
  }

  // The TypeSupport takes ownership of the RawStringType and is destroyed after the destructor
  // body has deleted the participant.
  dds::TypeSupport type_{new RawStringType()};
  dds::DomainParticipant * participant_ = nullptr;
  dds::DataWriter * writer_ = nullptr;
};

// The header is valid, but the length field 0xffffffff claims far more characters than the single
// 'x' that follows, so decoding runs past the end of the payload.
const Bytes kLengthPastTheEnd = {0x00, 0x01, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 'x'};

using MalformedTest = qz_test::RosTest;

// The two malformed payloads sit between two good ones; the callback should see only "first" and
// "second", in that order.
TEST_F(MalformedTest, BadSamplesAreDroppedAndGoodOnesStillArrive)
{
  auto node = std::make_shared<rclcpp::Node>("receiver");
  std::vector<std::string> received;
  auto subscription = node->create_subscription<std_msgs::msg::String>(
    "raw", 10, [&](const std_msgs::msg::String & message) { received.push_back(message.data); });
  RawWriter writer(10);
  ASSERT_TRUE(writer.matched(*subscription));

  const std::vector<Bytes> payloads = {
    string_payload("first"),
    kLengthPastTheEnd,
    {0x00, 0x01},  // shorter than the header
    string_payload("second"),
  };
  for (const auto & payload : payloads) {
    ASSERT_TRUE(writer.write(payload));
  }
  // Waiting for acknowledgement first means the spin below finds all four samples already queued
  // in the reader.
  ASSERT_TRUE(writer.acknowledged());

  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  // Waits for exactly two deliveries, because malformed samples never reach the callback.
  EXPECT_TRUE(qz_test::spin_until(executor, [&] { return received.size() == 2; }));
  EXPECT_EQ(received, (std::vector<std::string>{"first", "second"}));
}

// A peer that keeps sending malformed samples: the node's logger warns a few
// times a second, then sums up the rest in one line.
TEST_F(MalformedTest, AFloodOfBadSamplesWritesBoundedWarnings)
{
  ::setenv("RCUTILS_CONSOLE_OUTPUT_FORMAT", "[{severity}] [{name}]: {message}", 1);
  // Reloads the console settings so the format above takes effect, making each line start with
  // "[WARN] [receiver]:" as the Flood lines expect.
  qz_rcl::configure_console_from_environment();
  // Both depths are kBad + 1 = 301, enough for all 300 bad samples plus the good one, so none is
  // overwritten before the reader takes it.
  constexpr int kBad = 300;
  auto node = std::make_shared<rclcpp::Node>("receiver");
  std::vector<std::string> received;
  auto subscription = node->create_subscription<std_msgs::msg::String>(
    "raw", rclcpp::QoS(kBad + 1).reliable(),
    [&](const std_msgs::msg::String & message) { received.push_back(message.data); });
  RawWriter writer(kBad + 1);
  ASSERT_TRUE(writer.matched(*subscription));
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);

  // Describes the expected output: the number of bad samples sent, the per-message warning, and a
  // summary line whose {} stands for a count; check_flood returns an empty string when the
  // captured text fits.
  const qz_test_support::Flood flood{
    .sent = kBad,
    .line = "[WARN] [receiver]: Dropped a malformed message on topic '/raw'",
    .summary =
      "[WARN] [receiver]: {} more malformed messages dropped on topic '/raw' in the last "
      "10 s"};
  ::testing::internal::CaptureStderr();
  // Timed from the first write; the elapsed time goes to check_flood together with the captured
  // output.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kBad; ++i) {
    ASSERT_TRUE(writer.write(kLengthPastTheEnd));
  }
  ASSERT_TRUE(writer.write(string_payload("after")));
  // Every bad sample is taken before the good one after them.
  const bool arrived = qz_test::spin_until(executor, [&] { return !received.empty(); });
  const auto lasted = std::chrono::steady_clock::now() - start;
  // Advances the bounded log's clock by 10 s so any pending summary line is written now, while
  // stderr is still being captured.
  qz_bounded_log::flush_due(qz_bounded_log::Clock::now() + std::chrono::seconds(10));
  const std::string written = ::testing::internal::GetCapturedStderr();
  ::unsetenv("RCUTILS_CONSOLE_OUTPUT_FORMAT");
  qz_rcl::configure_console_from_environment();
  // Assertions come only after the environment and console are restored, because a failing ASSERT
  // returns from the test and would otherwise skip the restore.
  ASSERT_TRUE(arrived);
  EXPECT_EQ(qz_test_support::check_flood(written, flood, lasted), "");
}

}  // namespace
