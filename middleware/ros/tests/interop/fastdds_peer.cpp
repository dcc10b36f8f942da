// An independent ROS-compatible peer: plain Fast DDS with the type code that
// fastddsgen generates from ROS-style IDL. On rt/chatter, reliable, volatile,
// keep last 10, as rclcpp::QoS(10).
//
//   qz_interop_fastdds_peer pub <count>   publishes "msg 0".."msg <count-1>" once matched
//   qz_interop_fastdds_peer sub <expect>  prints the index of each message, exits 0 after <expect>
//   qz_interop_fastdds_peer burst <bursts> <count>
//       <bursts> times: a fresh reliable keep-all writer publishes "msg 0".."msg <count-1>" once
//       matched, waits up to 10 s for acknowledgements and prints "acked <burst>" (or "stalled
//       <burst>" and exits 1), then is deleted
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>
#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/publisher/DataWriter.hpp>
#include <fastdds/dds/publisher/Publisher.hpp>
#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/SampleInfo.hpp>
#include <fastdds/dds/subscriber/Subscriber.hpp>

#include "String.h"
#include "StringPubSubTypes.h"

namespace fdds = eprosima::fastdds::dds;

// Fast DDS 2.9 trips AddressSanitizer's new-delete-type-mismatch check inside
// its own DataWriter deletion; only that check is off for this program.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char * __asan_default_options()
{
  return "new_delete_type_mismatch=0";
}
#endif
using namespace std::chrono_literals;

namespace
{

// Waits up to 15 s for a reader to match `writer`.
bool wait_for_reader(fdds::DataWriter * writer)
{
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  fdds::PublicationMatchedStatus matched;
  while (writer->get_publication_matched_status(matched) == ReturnCode_t::RETCODE_OK &&
         matched.current_count == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  return matched.current_count > 0;
}

int burst(fdds::DomainParticipant * participant, fdds::Topic * topic, int bursts, int count)
{
  auto * publisher = participant->create_publisher(fdds::PUBLISHER_QOS_DEFAULT);
  fdds::DataWriterQos qos = fdds::DATAWRITER_QOS_DEFAULT;
  qos.reliability().kind = fdds::RELIABLE_RELIABILITY_QOS;
  // A full history blocks the writer until acknowledgements make room.
  qos.reliability().max_blocking_time = eprosima::fastrtps::Duration_t(10, 0);
  qos.durability().kind = fdds::VOLATILE_DURABILITY_QOS;
  qos.history().kind = fdds::KEEP_ALL_HISTORY_QOS;
  qos.publish_mode().kind = fdds::SYNCHRONOUS_PUBLISH_MODE;
  int status = 0;
  for (int b = 0; b < bursts && status == 0; ++b) {
    auto * writer = publisher->create_datawriter(topic, qos);
    if (writer == nullptr || !wait_for_reader(writer)) {
      std::cout << "unmatched " << b << std::endl;
      status = 1;
      break;
    }
    for (int i = 0; i < count && status == 0; ++i) {
      std_msgs::msg::String message;
      message.data("msg " + std::to_string(i));
      if (!writer->write(&message)) {
        std::cout << "write failed " << b << std::endl;
        status = 1;
      }
    }
    if (status == 0) {
      const bool acked = writer->wait_for_acknowledgments(eprosima::fastrtps::Duration_t(10, 0)) ==
                         ReturnCode_t::RETCODE_OK;
      std::cout << (acked ? "acked " : "stalled ") << b << std::endl;
      status = acked ? 0 : 1;
      // Room for the test to look at the reader between bursts.
      std::this_thread::sleep_for(300ms);
    }
    publisher->delete_datawriter(writer);
  }
  return status;
}

}  // namespace

int main(int argc, char ** argv)
{
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc != (mode == "burst" ? 4 : 3)) {
    std::cerr << "usage: qz_interop_fastdds_peer pub|sub <n> | burst <bursts> <count>\n";
    return 2;
  }
  const int n = std::atoi(argv[2]);

  fdds::DomainParticipantQos participant_qos;
  participant_qos.transport().use_builtin_transports = false;
  participant_qos.transport().user_transports.push_back(
    std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>());
  auto * factory = fdds::DomainParticipantFactory::get_instance();
  auto * participant = factory->create_participant(0, participant_qos);
  fdds::TypeSupport type(new std_msgs::msg::StringPubSubType());
  type.register_type(participant);
  auto * topic =
    participant->create_topic("rt/chatter", type.get_type_name(), fdds::TOPIC_QOS_DEFAULT);

  int status = 1;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  if (mode == "burst") {
    status = burst(participant, topic, n, std::atoi(argv[3]));
  } else if (mode == "pub") {
    auto * publisher = participant->create_publisher(fdds::PUBLISHER_QOS_DEFAULT);
    fdds::DataWriterQos qos = fdds::DATAWRITER_QOS_DEFAULT;
    qos.reliability().kind = fdds::RELIABLE_RELIABILITY_QOS;
    qos.durability().kind = fdds::VOLATILE_DURABILITY_QOS;
    qos.history().kind = fdds::KEEP_LAST_HISTORY_QOS;
    qos.history().depth = 10;
    auto * writer = publisher->create_datawriter(topic, qos);
    fdds::PublicationMatchedStatus matched;
    while (writer->get_publication_matched_status(matched) == ReturnCode_t::RETCODE_OK &&
           matched.current_count == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    if (matched.current_count > 0) {
      // Our match says nothing of the reader's: it learns of this writer on
      // its own, and a volatile reader gets only what is written after that.
      std::this_thread::sleep_for(1s);
      for (int i = 0; i < n; ++i) {
        std_msgs::msg::String message;
        message.data("msg " + std::to_string(i));
        writer->write(&message);
      }
      std::cout << "published" << std::endl;
      // Stay for acknowledgements; the reader may still need repairs.
      writer->wait_for_acknowledgments(eprosima::fastrtps::Duration_t(5, 0));
      status = 0;
    }
  } else {
    auto * subscriber = participant->create_subscriber(fdds::SUBSCRIBER_QOS_DEFAULT);
    fdds::DataReaderQos qos = fdds::DATAREADER_QOS_DEFAULT;
    qos.reliability().kind = fdds::RELIABLE_RELIABILITY_QOS;
    qos.durability().kind = fdds::VOLATILE_DURABILITY_QOS;
    qos.history().kind = fdds::KEEP_LAST_HISTORY_QOS;
    qos.history().depth = 10;
    auto * reader = subscriber->create_datareader(topic, qos);
    int received = 0;
    while (received < n && std::chrono::steady_clock::now() < deadline) {
      std_msgs::msg::String message;
      fdds::SampleInfo info;
      if (reader->take_next_sample(&message, &info) == ReturnCode_t::RETCODE_OK) {
        if (info.valid_data && message.data().rfind("msg ", 0) == 0) {
          std::cout << message.data().substr(4) << std::endl;
          ++received;
        }
      } else {
        std::this_thread::sleep_for(2ms);
      }
    }
    status = received >= n ? 0 : 1;
  }
  participant->delete_contained_entities();
  factory->delete_participant(participant);
  return status;
}
