// An independent ROS-compatible peer from another vendor: Cyclone DDS with the
// type code idlc generates. On rt/chatter, reliable, volatile, keep last 10.
//
//   qz_interop_cyclone_peer pub <count>   publishes "msg 0".."msg <count-1>" once matched
//   qz_interop_cyclone_peer sub <expect>  prints the index of each message, exits 0 after <expect>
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

#include "String.h"

using namespace std::chrono_literals;

namespace
{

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
    for (int i = 0; i < count && status == 0; ++i) {
      std::string text = "msg " + std::to_string(i);
      std_msgs_msg_dds__String_ message;
      message.data = text.data();
      if (dds_write(writer, &message) != DDS_RETCODE_OK) {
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

}  // namespace

int main(int argc, char ** argv)
{
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc != (mode == "burst" ? 4 : 3)) {
    std::cerr << "usage: qz_interop_cyclone_peer pub|sub <n> | burst <bursts> <count>\n";
    return 2;
  }
  const int n = std::atoi(argv[2]);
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
    dds_create_topic(participant, &std_msgs_msg_dds__String__desc, "rt/chatter", nullptr, nullptr);
  dds_qos_t * qos = dds_create_qos();
  dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_qset_durability(qos, DDS_DURABILITY_VOLATILE);
  dds_qset_history(qos, DDS_HISTORY_KEEP_LAST, 10);

  int status = 1;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  if (mode == "burst") {
    status = burst(participant, topic, n, std::atoi(argv[3]));
  } else if (mode == "pub") {
    const dds_entity_t writer = dds_create_writer(participant, topic, qos, nullptr);
    dds_publication_matched_status_t matched{};
    while (dds_get_publication_matched_status(writer, &matched) == DDS_RETCODE_OK &&
           matched.current_count == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    if (matched.current_count > 0) {
      // Our match says nothing of the reader's: it learns of this writer on
      // its own, and a volatile reader gets only what is written after that.
      std::this_thread::sleep_for(1s);
      for (int i = 0; i < n; ++i) {
        std::string text = "msg " + std::to_string(i);
        std_msgs_msg_dds__String_ message;
        message.data = text.data();
        dds_write(writer, &message);
      }
      std::cout << "published" << std::endl;
      dds_wait_for_acks(writer, DDS_SECS(5));
      status = 0;
    }
  } else {
    const dds_entity_t reader = dds_create_reader(participant, topic, qos, nullptr);
    int received = 0;
    while (received < n && std::chrono::steady_clock::now() < deadline) {
      void * samples[1] = {nullptr};
      dds_sample_info_t infos[1];
      const dds_return_t taken = dds_take(reader, samples, infos, 1, 1);
      if (taken > 0 && infos[0].valid_data) {
        const auto * message = static_cast<const std_msgs_msg_dds__String_ *>(samples[0]);
        if (message->data != nullptr && std::strncmp(message->data, "msg ", 4) == 0) {
          std::cout << (message->data + 4) << std::endl;
          ++received;
        }
      }
      if (taken > 0) {
        dds_return_loan(reader, samples, taken);
      } else {
        std::this_thread::sleep_for(2ms);
      }
    }
    status = received >= n ? 0 : 1;
  }
  dds_delete_qos(qos);
  dds_delete(participant);
  return status;
}
