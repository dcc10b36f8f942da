#pragma once
// The Zenoh 1.x (protocol version 0x09) message model, all layers.
//
// Layers, outermost first:
//   stream.hpp              2-byte little-endian length + batch, on the TCP stream
//   transport_messages.hpp  INIT, OPEN, CLOSE, KEEP_ALIVE, FRAME, FRAGMENT, OAM (a batch holds several)
//   network_messages.hpp    PUSH, REQUEST, RESPONSE, RESPONSE_FINAL, DECLARE, INTEREST, OAM
//   declarations.hpp        the one declaration inside a DECLARE
//   zenoh_messages.hpp      PUT, DEL, QUERY, REPLY, ERR
//   core.hpp                shared fields: ZenohId, Timestamp, Encoding, WireExpr, QoS ...
//
// How to use (see codec.hpp and stream.hpp):
//   Encode a batch:
//     Bytes out;                                   // reuse across batches
//     out.clear();
//     auto start = begin_batch(out);               // reserves the length prefix
//     encode_frame_header(/*reliable=*/true, sn, std::nullopt, out);
//     encode(NetworkMessage{push}, out);           // as many as fit the negotiated batch size
//     finish_batch(out, start, batch_size);        // writes the prefix; out is ready to send
//   Decode a batch:
//     BatchReader reader;  reader.append(socket_bytes);
//     while (auto next = reader.next(); next.ok() && *next) {
//       std::vector<TransportMessage> msgs;        // reuse; decode_batch appends
//       Status st = decode_batch(**next, msgs);    // !st.ok(): log st.error().message(), close link
//     }
//   Decode a frame's network messages: they come decoded in Frame::messages. A reassembled
//   FRAGMENT payload is one network message: decode_network_message(bytes).
//
// Decoding never throws and never reads past its input; unknown optional extensions are
// skipped, an unknown mandatory one fails with ErrorKind::UnknownMandatoryExtension.

#include "protocol/core.hpp"
#include "protocol/declarations.hpp"
#include "protocol/network_messages.hpp"
#include "protocol/result.hpp"
#include "protocol/transport_messages.hpp"
#include "protocol/zenoh_messages.hpp"
