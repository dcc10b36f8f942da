#pragma once
// Encoding and decoding of whole messages. Pure functions over byte spans.
// Encoders append to a caller-owned buffer (reuse it: no allocation once it has grown).

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/messages.hpp"

namespace zenoh::proto {

// --- encoding -------------------------------------------------------------------------
// Each fails with EncodeLimit (and leaves `out` as it was) for values the wire cannot carry,
// e.g. an invalid ZenohId, an id above its bound, an Encoding id above Encoding::kMaxId.

Status encode(const TransportMessage& msg, Bytes& out);
Status encode(const NetworkMessage& msg, Bytes& out);
Status encode(const PushBody& body, Bytes& out);      // PUT / DEL
Status encode(const ResponseBody& body, Bytes& out);  // REPLY / ERR
Status encode(const Query& query, Bytes& out);

// FRAME header alone; append network messages after it with encode(NetworkMessage).
Status encode_frame_header(bool reliable, std::uint64_t sn, std::optional<QoS> qos, Bytes& out);

// FRAGMENT header alone (Fragment::chunk is ignored); append the chunk bytes after it.
Status encode_fragment_header(const Fragment& header, Bytes& out);

// --- decoding -------------------------------------------------------------------------

// Decodes every transport message of one batch (without its length prefix), appending to
// `out`. On error `out` keeps the messages decoded before the failing one.
Status decode_batch(ByteView batch, std::vector<TransportMessage>& out);

// Exactly one network message spanning all of `bytes` (a reassembled fragment).
Result<NetworkMessage> decode_network_message(ByteView bytes);

// Network messages back to back until the end of `bytes`.
Status decode_network_messages(ByteView bytes, std::vector<NetworkMessage>& out);

}  // namespace zenoh::proto
