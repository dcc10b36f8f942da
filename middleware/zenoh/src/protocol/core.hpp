#pragma once
// Field types shared by every protocol layer: ids, timestamps, encodings,
// wire key expressions, QoS and entity ids.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zenoh::proto {

inline constexpr std::uint8_t kProtocolVersion = 0x09;

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A 1..16-byte id, kept as its wire bytes (little-endian number).
struct ZenohId {
  static constexpr std::size_t kMaxSize = 16;

  std::array<std::uint8_t, kMaxSize> bytes{};
  std::uint8_t size = 0;  // 0 = unset (not valid on the wire)

  ByteView wire() const noexcept { return {bytes.data(), size}; }
  bool valid() const noexcept { return size >= 1 && size <= kMaxSize; }

  // Lowercase hex, most significant byte first (the wire bytes reversed).
  std::string to_string() const;
  // From wire bytes; nullopt unless 1..16 bytes.
  static std::optional<ZenohId> from_wire(ByteView wire);

  friend bool operator==(const ZenohId& a, const ZenohId& b) noexcept {
    if (a.size != b.size) return false;
    for (std::size_t i = 0; i < a.size; ++i)
      if (a.bytes[i] != b.bytes[i]) return false;
    return true;
  }
};

// As carried in the INIT/HELLO flags (2 bits). 0b11 is invalid.
enum class WhatAmI : std::uint8_t { Router = 0, Peer = 1, Client = 2 };

// NTP64 time (upper 32 bits: seconds since the UNIX epoch) + the producer's id.
struct Timestamp {
  std::uint64_t ntp64 = 0;
  ZenohId id;
  friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// Content type: numeric id plus optional schema text.
struct Encoding {
  static constexpr std::uint32_t kZenohBytes = 0;
  static constexpr std::uint32_t kZenohString = 1;
  static constexpr std::uint32_t kTextPlain = 4;
  static constexpr std::uint32_t kApplicationProtobuf = 13;
  static constexpr std::uint32_t kCustom = 0xFFFF;     // unknown name: whole string in schema
  static constexpr std::uint32_t kMaxId = 0x7FFFFFFF;  // id is sent shifted left by one in a u32

  std::uint32_t id = kZenohBytes;
  std::optional<std::string> schema;

  bool is_default() const noexcept { return id == kZenohBytes && !schema; }
  friend bool operator==(const Encoding&, const Encoding&) = default;
};

// Encoding + raw bytes, e.g. the body of a query.
struct Value {
  Encoding encoding;
  Bytes payload;
  friend bool operator==(const Value&, const Value&) = default;
};

// Which side's id table `scope` refers to (M flag of the containing message).
enum class Mapping : std::uint8_t {
  Receiver = 0,  // an id the receiver of this message declared
  Sender = 1,    // an id the sender of this message declared
};

// Key on the wire: string registered under `scope` (or "" for 0) followed
// byte-wise by `suffix`. A non-empty suffix sets the message's N flag.
struct WireExpr {
  std::uint16_t scope = 0;
  std::string suffix;
  Mapping mapping = Mapping::Receiver;

  bool has_suffix() const noexcept { return !suffix.empty(); }
  friend bool operator==(const WireExpr&, const WireExpr&) = default;
};

enum class Priority : std::uint8_t {
  Control = 0,
  RealTime = 1,
  InteractiveHigh = 2,
  InteractiveLow = 3,
  DataHigh = 4,
  Data = 5,
  DataLow = 6,
  Background = 7,
};

// Network-level QoS extension value (bits 0-2 priority, 3 block, 4 express).
struct QoS {
  static constexpr std::uint8_t kDefault = 0x05;  // Data, drop, not express
  std::uint8_t raw = kDefault;

  Priority priority() const noexcept { return static_cast<Priority>(raw & 0x07); }
  bool congestion_block() const noexcept { return (raw & 0x08) != 0; }
  bool express() const noexcept { return (raw & 0x10) != 0; }
  static QoS make(Priority p, bool block, bool express = false) noexcept {
    return QoS{static_cast<std::uint8_t>(static_cast<std::uint8_t>(p) | (block ? 0x08 : 0) | (express ? 0x10 : 0))};
  }
  friend bool operator==(const QoS&, const QoS&) = default;
};

// Zenoh id + entity id (responder id, source of a sample).
struct EntityGlobalId {
  ZenohId zid;
  std::uint32_t eid = 0;
  friend bool operator==(const EntityGlobalId&, const EntityGlobalId&) = default;
};

struct SourceInfo {
  EntityGlobalId source;
  std::uint32_t sn = 0;
  friend bool operator==(const SourceInfo&, const SourceInfo&) = default;
};

// Payload of OAM messages: none, a z64 or a byte buffer.
struct OamBody {
  enum class Kind : std::uint8_t { Unit = 0, Z64 = 1, ZBuf = 2 };
  Kind kind = Kind::Unit;
  std::uint64_t z64 = 0;
  Bytes zbuf;
  friend bool operator==(const OamBody&, const OamBody&) = default;
};

}  // namespace zenoh::proto
