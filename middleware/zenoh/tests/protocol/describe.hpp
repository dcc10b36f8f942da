#pragma once
// Renders decoded messages in the text form of the trace annotations, one line per
// transport message and one per network message, so tests compare against them directly.

#include <string>
#include <vector>

#include "protocol/messages.hpp"

namespace zenoh::proto::test {

std::string hex(ByteView bytes);
Bytes unhex(const std::string& text);

// FRAME yields its own line followed by one line per network message.
std::vector<std::string> describe(const TransportMessage& msg);
std::string describe(const NetworkMessage& msg);

}  // namespace zenoh::proto::test
