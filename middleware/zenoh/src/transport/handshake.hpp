#pragma once
// INIT/OPEN exchange on a fresh TCP connection, as acceptor or as initiator.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "protocol/core.hpp"
#include "protocol/stream.hpp"
#include "protocol/transport_messages.hpp"
#include "transport/tcp_socket.hpp"

namespace zenoh::transport {

/// The smallest batch size either side may agree on. Below it a FRAGMENT header
/// leaves too little room for payload: a session on such a link would spend a
/// batch per few bytes. Offers below it are refused with CLOSE (INVALID).
constexpr std::uint16_t kMinBatchSize = 64;

/// What this side brings to a handshake.
struct LocalIdentity {
  proto::ZenohId zid;
  proto::WhatAmI whatami = proto::WhatAmI::Peer;
  std::uint64_t lease_ms = 10'000;
  std::uint16_t batch_size = proto::SizeParams::kDefaultBatchSize;
  std::chrono::milliseconds timeout{10'000};
  /// How long an accepted connection may stay silent before its INIT: real
  /// peers send it at once, an idle socket only holds a handshake slot.
  std::chrono::milliseconds init_timeout{2'000};
};

/// The agreed parameters of an established session.
struct LinkParams {
  proto::ZenohId remote_zid;
  proto::WhatAmI remote_whatami = proto::WhatAmI::Peer;
  std::uint16_t batch_size = proto::SizeParams::kDefaultBatchSize;
  unsigned sn_bits = 32;
  std::uint64_t remote_lease_ms = 10'000;
  std::uint64_t tx_initial_sn = 0;
  std::uint64_t rx_initial_sn = 0;
  /// Protocol patch level agreed: 1 = the first fragment of a message is marked.
  std::uint64_t patch = 0;
};

/// Runs the handshake; false with a one-line reason on failure. `reader` keeps
/// whatever bytes followed the handshake on the stream.
/// As acceptor, `admit` (if set) is asked once a valid INIT SYN arrived; when
/// it says no, the peer gets CLOSE (MAX_TRANSPORTS) instead of an INIT ACK.
bool accept_handshake(const Socket& socket, proto::BatchReader& reader, const LocalIdentity& self, LinkParams& out,
                      std::string& error, const std::function<bool()>& admit = {});
bool initiate_handshake(const Socket& socket, proto::BatchReader& reader, const LocalIdentity& self, LinkParams& out,
                        std::string& error);

/// Sends one transport message as its own batch, which must fit `batch_size`
/// (the peer's proposal or the agreed size, once known) with its length prefix.
bool send_transport_message(const Socket& socket, const proto::TransportMessage& msg,
                            std::size_t batch_size = proto::kMaxBatchSize);

}  // namespace zenoh::transport
