#pragma once
// Innermost (zenoh) messages: the bodies of PUSH, REQUEST and RESPONSE.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "protocol/core.hpp"

namespace zenoh::proto {

// Query consolidation as Rust numbers it on the wire (zenoh-pico uses other values:
// treat the field as advisory).
enum class Consolidation : std::uint8_t { Auto = 0, None = 1, Monotonic = 2, Latest = 3 };

struct Put {
  std::optional<Timestamp> timestamp;  // T flag, written inline
  Encoding encoding;                   // E flag set when not the default
  std::optional<SourceInfo> source_info;
  std::optional<Bytes> attachment;
  Bytes payload;
  friend bool operator==(const Put&, const Put&) = default;
};

struct Del {
  std::optional<Timestamp> timestamp;
  std::optional<SourceInfo> source_info;
  std::optional<Bytes> attachment;
  friend bool operator==(const Del&, const Del&) = default;
};

using PushBody = std::variant<Put, Del>;

struct Query {
  // Raw wire value (see Consolidation); absent = C flag clear.
  std::optional<std::uint64_t> consolidation;
  // Absent = P flag clear; present but empty is legal (zenoh-pico sends that).
  std::optional<std::string> parameters;
  std::optional<SourceInfo> source_info;
  std::optional<Value> body;  // payload + encoding of the query
  std::optional<Bytes> attachment;
  friend bool operator==(const Query&, const Query&) = default;
};

struct Reply {
  std::optional<std::uint64_t> consolidation;
  PushBody body;  // PUT or DEL
  friend bool operator==(const Reply&, const Reply&) = default;
};

struct Err {
  Encoding encoding;
  std::optional<SourceInfo> source_info;
  Bytes payload;
  friend bool operator==(const Err&, const Err&) = default;
};

using ResponseBody = std::variant<Reply, Err>;

}  // namespace zenoh::proto
