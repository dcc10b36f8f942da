#pragma once
// Transport messages: what a batch on a TCP link contains.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "protocol/core.hpp"
#include "protocol/network_messages.hpp"

namespace zenoh::proto {

// Resolution byte: bits 0-1 frame SN size, bits 2-3 request id size; code 0..3 = 8/16/32/64 bits.
struct SizeParams {
  static constexpr std::uint8_t kDefaultResolution = 0x0a;  // 32-bit SN, 32-bit request id
  static constexpr std::uint16_t kDefaultBatchSize = 65535;

  std::uint8_t resolution = kDefaultResolution;
  std::uint16_t batch_size = kDefaultBatchSize;  // u16 little-endian on the wire

  unsigned frame_sn_bits() const noexcept { return 8u << (resolution & 0x03); }
  unsigned request_id_bits() const noexcept { return 8u << ((resolution >> 2) & 0x03); }
  friend bool operator==(const SizeParams&, const SizeParams&) = default;
};

// INIT Syn (ack == false, from the connector) or Ack (from the acceptor).
struct Init {
  bool ack = false;
  std::uint8_t version = kProtocolVersion;
  WhatAmI whatami = WhatAmI::Peer;
  ZenohId zid;
  std::optional<SizeParams> sizes;  // S flag; absent = SizeParams defaults
  Bytes cookie;                     // Ack only

  // Extensions (all optional on the wire).
  bool qos = false;                       // 0x01
  std::optional<std::uint64_t> qos_link;  // 0x21
  std::optional<Bytes> shm;               // 0x42
  std::optional<Bytes> auth;              // 0x43
  std::optional<Bytes> multilink;         // 0x44
  bool lowlatency = false;                // 0x05
  bool compression = false;               // 0x06
  std::optional<std::uint64_t> patch;     // 0x27

  SizeParams effective_sizes() const noexcept { return sizes.value_or(SizeParams{}); }
  friend bool operator==(const Init&, const Init&) = default;
};

// OPEN Syn (echoes the cookie) or Ack.
struct Open {
  bool ack = false;
  std::uint64_t lease_ms = 10'000;  // sent in seconds (T flag) when a whole number of seconds
  std::uint64_t initial_sn = 0;
  Bytes cookie;  // Syn only

  bool qos = false;                  // 0x01
  std::optional<std::uint64_t> shm;  // 0x22
  std::optional<Bytes> auth;         // 0x43
  std::optional<Bytes> multilink;    // 0x44 buffer; an empty one in an Ack is sent as unit 0x04
  bool lowlatency = false;           // 0x05
  bool compression = false;          // 0x06
  friend bool operator==(const Open&, const Open&) = default;
};

struct Close {
  static constexpr std::uint8_t kGeneric = 0;
  static constexpr std::uint8_t kUnsupported = 1;
  static constexpr std::uint8_t kInvalid = 2;
  static constexpr std::uint8_t kMaxTransports = 3;
  static constexpr std::uint8_t kMaxLinks = 4;
  static constexpr std::uint8_t kExpired = 5;

  std::uint8_t reason = kGeneric;
  bool session = true;  // S flag: close the whole session, else only this link
  friend bool operator==(const Close&, const Close&) = default;
};

struct KeepAlive {
  friend bool operator==(const KeepAlive&, const KeepAlive&) = default;
};

// A FRAME's network messages run to the end of the batch (or to the next transport message).
struct Frame {
  bool reliable = true;
  std::uint64_t sn = 0;
  std::optional<QoS> qos;  // 0x31 (mandatory): only with negotiated QoS
  std::vector<NetworkMessage> messages;
  friend bool operator==(const Frame&, const Frame&) = default;
};

// One chunk of a serialised network message; the chunk runs to the end of the batch.
struct Fragment {
  bool reliable = true;
  bool more = false;  // M flag: further fragments follow
  std::uint64_t sn = 0;
  std::optional<QoS> qos;  // 0x31 (mandatory)
  bool first = false;      // 0x02, with patch >= 1
  bool drop = false;       // 0x03, with patch >= 1
  Bytes chunk;
  friend bool operator==(const Fragment&, const Fragment&) = default;
};

struct TransportOam {
  std::uint16_t id = 0;
  OamBody body;
  std::optional<QoS> qos;  // 0x31 (mandatory)
  friend bool operator==(const TransportOam&, const TransportOam&) = default;
};

using TransportMessage = std::variant<Init, Open, Close, KeepAlive, Frame, Fragment, TransportOam>;

}  // namespace zenoh::proto
