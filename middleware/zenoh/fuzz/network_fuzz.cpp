// Input = the body of a FRAME (network messages back to back) or a reassembled fragment.

#include <cstddef>
#include <cstdint>

#include "round_trip.hpp"

using namespace zenoh::proto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  std::vector<NetworkMessage> msgs;
  if (decode_network_messages(input, msgs).ok()) fuzz::check_round_trip(msgs, &decode_network_messages);

  auto one = decode_network_message(input);
  if (one.ok() && (msgs.size() != 1 || msgs.front() != *one)) fuzz::fail("single and list decoding disagree");
  return 0;
}
