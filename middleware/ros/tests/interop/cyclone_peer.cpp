// An independent ROS-compatible peer from another vendor: Cyclone DDS with the
// type code idlc generates. On rt/chatter, reliable, volatile, keep last 10.
//
//   qz_interop_cyclone_peer pub <type> <count>   publishes messages 0..<count-1> once matched
//   qz_interop_cyclone_peer sub <type> <expect>  prints the index of each message, exits 0
//                                                after <expect>
// types, as qz_dds_peer has them: string (std_msgs/String "msg <i>"), int32
// (std_msgs/Int32 <i>), twist (geometry_msgs/Twist, linear.x = <i>, angular.z = -<i>).
//   qz_interop_cyclone_peer burst <bursts> <count>
//       <bursts> times: a fresh reliable keep-all writer publishes "msg 0".."msg <count-1>" once
//       matched, waits up to 10 s for acknowledgements and prints "acked <burst>" (or "stalled
//       <burst>" and exits 1), then is deleted
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include <dds/dds.h>

#include "Int32.h"
#include "String.h"
#include "Twist.h"

using namespace std::chrono_literals;

namespace
{

// One message type of the peer: its generated descriptor, how to write the
// message with index `i`, and the index a received message carries (-1: not
// one of ours).
struct PeerType
{
  const dds_topic_descriptor_t * descriptor;
  dds_return_t (*write)(dds_entity_t writer, int i);
  int (*index_of)(const void * sample);
};

const PeerType kString{
  &std_msgs_msg_dds__String__desc,
  [](dds_entity_t writer, int i) {
    std::string text = "msg " + std::to_string(i);
    std_msgs_msg_dds__String_ message;
    message.data = text.data();
    return dds_write(writer, &message);
  },
  [](const void * sample) {
    const auto * message = static_cast<const std_msgs_msg_dds__String_ *>(sample);
    return message->data != nullptr && std::strncmp(message->data, "msg ", 4) == 0
             ? std::atoi(message->data + 4)
             : -1;
  }};

const PeerType kInt32{
  &std_msgs_msg_dds__Int32__desc,
  [](dds_entity_t writer, int i) {
    std_msgs_msg_dds__Int32_ message{i};
    return dds_write(writer, &message);
  },
  [](const void * sample) {
    return static_cast<int>(static_cast<const std_msgs_msg_dds__Int32_ *>(sample)->data);
  }};

const PeerType kTwist{
  &geometry_msgs_msg_dds__Twist__desc,
  [](dds_entity_t writer, int i) {
    geometry_msgs_msg_dds__Twist_ message{};
    message.linear.x = i;
    message.angular.z = -i;
    return dds_write(writer, &message);
  },
  [](const void * sample) {
    const auto * message = static_cast<const geometry_msgs_msg_dds__Twist_ *>(sample);
    return message->angular.z == -message->linear.x ? static_cast<int>(message->linear.x) : -1;
  }};

// Waits up to 15 s for a reader to match `writer`.
bool wait_for_reader(dds_entity_t writer)
{
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  dds_publication_matched_status_t matched{};
  while (dds_get_publication_matched_status(writer, &matched) == DDS_RETCODE_OK &&
         matched.current_count == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  return matched.current_count > 0;
}

int burst(dds_entity_t participant, dds_entity_t topic, int bursts, int count)
{
  dds_qos_t * qos = dds_create_qos();
  // A full history blocks the writer until acknowledgements make room.
  dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(10));
  dds_qset_durability(qos, DDS_DURABILITY_VOLATILE);
  dds_qset_history(qos, DDS_HISTORY_KEEP_ALL, 0);
  int status = 0;
  for (int b = 0; b < bursts && status == 0; ++b) {
    const dds_entity_t writer = dds_create_writer(participant, topic, qos, nullptr);
    if (writer < 0 || !wait_for_reader(writer)) {
      std::cout << "unmatched " << b << std::endl;
      status = 1;
      break;
    }
    // As in publish(): the reader must have matched us too.
    std::this_thread::sleep_for(1s);
    for (int i = 0; i < count && status == 0; ++i) {
      if (kString.write(writer, i) != DDS_RETCODE_OK) {
        std::cout << "write failed " << b << std::endl;
        status = 1;
      }
    }
    if (status == 0) {
      const bool acked = dds_wait_for_acks(writer, DDS_SECS(10)) == DDS_RETCODE_OK;
      std::cout << (acked ? "acked " : "stalled ") << b << std::endl;
      status = acked ? 0 : 1;
      // Room for the test to look at the reader between bursts.
      std::this_thread::sleep_for(300ms);
    }
    dds_delete(writer);
  }
  dds_delete_qos(qos);
  return status;
}

int publish(
  dds_entity_t participant, dds_entity_t topic, const dds_qos_t * qos, const PeerType & type,
  int count)
{
  const dds_entity_t writer = dds_create_writer(participant, topic, qos, nullptr);
  if (writer < 0 || !wait_for_reader(writer)) {
    return 1;
  }
  // Our match says nothing of the reader's: it learns of this writer on
  // its own, and a volatile reader gets only what is written after that.
  std::this_thread::sleep_for(1s);
  for (int i = 0; i < count; ++i) {
    type.write(writer, i);
  }
  std::cout << "published" << std::endl;
  dds_wait_for_acks(writer, DDS_SECS(5));
  return 0;
}

int subscribe(
  dds_entity_t participant, dds_entity_t topic, const dds_qos_t * qos, const PeerType & type,
  int expect)
{
  const dds_entity_t reader = dds_create_reader(participant, topic, qos, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  int received = 0;
  while (received < expect && std::chrono::steady_clock::now() < deadline) {
    void * samples[1] = {nullptr};
    dds_sample_info_t infos[1];
    const dds_return_t taken = dds_take(reader, samples, infos, 1, 1);
    if (taken > 0) {
      const int index = infos[0].valid_data ? type.index_of(samples[0]) : -1;
      if (index >= 0) {
        std::cout << index << std::endl;
        ++received;
      }
      dds_return_loan(reader, samples, taken);
    } else {
      std::this_thread::sleep_for(2ms);
    }
  }
  return received >= expect ? 0 : 1;
}

}  // namespace

int main(int argc, char ** argv)
{
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string type_name = argc > 2 ? argv[2] : "";
  const PeerType * type = mode == "burst" || type_name == "string" ? &kString
                          : type_name == "int32"                   ? &kInt32
                          : type_name == "twist"                   ? &kTwist
                                                                   : nullptr;
  const bool known = mode == "burst" || mode == "pub" || mode == "sub";
  if (!known || type == nullptr || argc != 4) {
    std::cerr << "usage: qz_interop_cyclone_peer pub|sub <string|int32|twist> <n> | burst "
                 "<bursts> <count>\n";
    return 2;
  }
  // Loopback only, whatever the environment says.
  setenv(
    "CYCLONEDDS_URI",
    "<CycloneDDS><Domain><General><Interfaces><NetworkInterface address=\"127.0.0.1\"/>"
    "</Interfaces></General></Domain></CycloneDDS>",
    1);

  const dds_entity_t participant = dds_create_participant(0, nullptr, nullptr);
  if (participant < 0) {
    std::cerr << "participant: " << dds_strretcode(-participant) << "\n";
    return 1;
  }
  const dds_entity_t topic =
    dds_create_topic(participant, type->descriptor, "rt/chatter", nullptr, nullptr);
  dds_qos_t * qos = dds_create_qos();
  dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_qset_durability(qos, DDS_DURABILITY_VOLATILE);
  dds_qset_history(qos, DDS_HISTORY_KEEP_LAST, 10);

  int status = 1;
  if (mode == "burst") {
    status = burst(participant, topic, std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (mode == "pub") {
    status = publish(participant, topic, qos, *type, std::atoi(argv[3]));
  } else {
    status = subscribe(participant, topic, qos, *type, std::atoi(argv[3]));
  }
  dds_delete_qos(qos);
  dds_delete(participant);
  return status;
}
