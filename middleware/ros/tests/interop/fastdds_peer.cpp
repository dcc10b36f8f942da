// An independent ROS-compatible peer: plain Fast DDS with the type code that
// fastddsgen generates from ROS-style IDL. On rt/chatter, reliable, volatile,
// keep last 10, as rclcpp::QoS(10).
//
//   qz_interop_fastdds_peer pub <type> <count>   publishes messages 0..<count-1> once matched
//   qz_interop_fastdds_peer sub <type> <expect>  prints the index of each message, exits 0
//                                                after <expect>
// types, as qz_dds_peer has them: string (std_msgs/String "msg <i>"), int32
// (std_msgs/Int32 <i>), twist (geometry_msgs/Twist, linear.x = <i>, angular.z = -<i>).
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

#include "Int32.h"
#include "Int32PubSubTypes.h"
#include "String.h"
#include "StringPubSubTypes.h"
#include "Twist.h"
#include "TwistPubSubTypes.h"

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

// The message with index `i`, and the index a received message carries.
template <typename T>
T make(int i);
template <typename T>
int index_of(const T & message);

template <>
std_msgs::msg::String make(int i)
{
  std_msgs::msg::String message;
  message.data("msg " + std::to_string(i));
  return message;
}
template <>
int index_of(const std_msgs::msg::String & message)
{
  return message.data().rfind("msg ", 0) == 0 ? std::atoi(message.data().c_str() + 4) : -1;
}
template <>
std_msgs::msg::Int32 make(int i)
{
  std_msgs::msg::Int32 message;
  message.data(i);
  return message;
}
template <>
int index_of(const std_msgs::msg::Int32 & message)
{
  return message.data();
}
template <>
geometry_msgs::msg::Twist make(int i)
{
  geometry_msgs::msg::Twist message;
  message.linear().x(i);
  message.angular().z(-i);
  return message;
}
template <>
int index_of(const geometry_msgs::msg::Twist & message)
{
  return message.angular().z() == -message.linear().x() ? static_cast<int>(message.linear().x())
                                                        : -1;
}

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
    // As in publish(): the reader must have matched us too.
    std::this_thread::sleep_for(1s);
    for (int i = 0; i < count && status == 0; ++i) {
      auto message = make<std_msgs::msg::String>(i);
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

fdds::DataWriterQos keep_last_10_writer()
{
  fdds::DataWriterQos qos = fdds::DATAWRITER_QOS_DEFAULT;
  qos.reliability().kind = fdds::RELIABLE_RELIABILITY_QOS;
  qos.durability().kind = fdds::VOLATILE_DURABILITY_QOS;
  qos.history().kind = fdds::KEEP_LAST_HISTORY_QOS;
  qos.history().depth = 10;
  return qos;
}

template <typename T>
int publish(fdds::DomainParticipant * participant, fdds::Topic * topic, int count)
{
  auto * publisher = participant->create_publisher(fdds::PUBLISHER_QOS_DEFAULT);
  auto * writer = publisher->create_datawriter(topic, keep_last_10_writer());
  if (!wait_for_reader(writer)) {
    return 1;
  }
  // Our match says nothing of the reader's: it learns of this writer on
  // its own, and a volatile reader gets only what is written after that.
  std::this_thread::sleep_for(1s);
  for (int i = 0; i < count; ++i) {
    T message = make<T>(i);
    writer->write(&message);
  }
  std::cout << "published" << std::endl;
  // Stay for acknowledgements; the reader may still need repairs.
  writer->wait_for_acknowledgments(eprosima::fastrtps::Duration_t(5, 0));
  return 0;
}

template <typename T>
int subscribe(fdds::DomainParticipant * participant, fdds::Topic * topic, int expect)
{
  auto * subscriber = participant->create_subscriber(fdds::SUBSCRIBER_QOS_DEFAULT);
  fdds::DataReaderQos qos = fdds::DATAREADER_QOS_DEFAULT;
  qos.reliability().kind = fdds::RELIABLE_RELIABILITY_QOS;
  qos.durability().kind = fdds::VOLATILE_DURABILITY_QOS;
  qos.history().kind = fdds::KEEP_LAST_HISTORY_QOS;
  qos.history().depth = 10;
  auto * reader = subscriber->create_datareader(topic, qos);
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  int received = 0;
  while (received < expect && std::chrono::steady_clock::now() < deadline) {
    T message;
    fdds::SampleInfo info;
    if (reader->take_next_sample(&message, &info) == ReturnCode_t::RETCODE_OK) {
      if (info.valid_data && index_of(message) >= 0) {
        std::cout << index_of(message) << std::endl;
        ++received;
      }
    } else {
      std::this_thread::sleep_for(2ms);
    }
  }
  return received >= expect ? 0 : 1;
}

template <typename T>
int run(
  fdds::DomainParticipant * participant, fdds::TopicDataType * type, const std::string & mode,
  int n)
{
  fdds::TypeSupport support(type);
  support.register_type(participant);
  auto * topic =
    participant->create_topic("rt/chatter", support.get_type_name(), fdds::TOPIC_QOS_DEFAULT);
  return mode == "pub" ? publish<T>(participant, topic, n) : subscribe<T>(participant, topic, n);
}

}  // namespace

int main(int argc, char ** argv)
{
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool known = mode == "burst" || mode == "pub" || mode == "sub";
  if (!known || argc != 4) {
    std::cerr << "usage: qz_interop_fastdds_peer pub|sub <string|int32|twist> <n> | burst <bursts> "
                 "<count>\n";
    return 2;
  }

  fdds::DomainParticipantQos participant_qos;
  participant_qos.transport().use_builtin_transports = false;
  participant_qos.transport().user_transports.push_back(
    std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>());
  auto * factory = fdds::DomainParticipantFactory::get_instance();
  auto * participant = factory->create_participant(0, participant_qos);

  int status = 2;
  const std::string type = argv[2];
  if (mode == "burst") {
    fdds::TypeSupport support(new std_msgs::msg::StringPubSubType());
    support.register_type(participant);
    auto * topic =
      participant->create_topic("rt/chatter", support.get_type_name(), fdds::TOPIC_QOS_DEFAULT);
    status = burst(participant, topic, std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (type == "string") {
    status = run<std_msgs::msg::String>(
      participant, new std_msgs::msg::StringPubSubType(), mode, std::atoi(argv[3]));
  } else if (type == "int32") {
    status = run<std_msgs::msg::Int32>(
      participant, new std_msgs::msg::Int32PubSubType(), mode, std::atoi(argv[3]));
  } else if (type == "twist") {
    status = run<geometry_msgs::msg::Twist>(
      participant, new geometry_msgs::msg::TwistPubSubType(), mode, std::atoi(argv[3]));
  } else {
    std::cerr << "unknown type " << type << "\n";
  }
  participant->delete_contained_entities();
  factory->delete_participant(participant);
  return status;
}
