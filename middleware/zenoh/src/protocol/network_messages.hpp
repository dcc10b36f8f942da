#pragma once
// Network messages: what a FRAME (or a reassembled FRAGMENT) carries.

#include <cstdint>
#include <optional>
#include <variant>

#include "protocol/core.hpp"
#include "protocol/declarations.hpp"
#include "protocol/zenoh_messages.hpp"

namespace zenoh::proto {

enum class QueryTarget : std::uint8_t { BestMatching = 0, All = 1, AllComplete = 2 };

// Extensions most network messages may carry. Absent = default / not sent.
struct NetworkExtensions {
  std::optional<QoS> qos;                // 0x21, omitted when default
  std::optional<Timestamp> timestamp;    // 0x42
  std::optional<std::uint16_t> node_id;  // 0x33 (mandatory); 0 = local, normally omitted
  friend bool operator==(const NetworkExtensions&, const NetworkExtensions&) = default;
};

struct Push {
  WireExpr key;
  NetworkExtensions ext;
  PushBody body;
  friend bool operator==(const Push&, const Push&) = default;
};

struct Request {
  std::uint32_t id = 0;
  WireExpr key;
  NetworkExtensions ext;
  std::optional<QueryTarget> target;        // 0x34 (mandatory); absent = BestMatching
  std::optional<std::uint32_t> budget;      // 0x25: maximum number of replies
  std::optional<std::uint64_t> timeout_ms;  // 0x26
  Query body;
  friend bool operator==(const Request&, const Request&) = default;
};

struct Response {
  std::uint32_t request_id = 0;
  WireExpr key;
  NetworkExtensions ext;
  std::optional<EntityGlobalId> responder;  // 0x43
  ResponseBody body;
  friend bool operator==(const Response&, const Response&) = default;
};

struct ResponseFinal {
  std::uint32_t request_id = 0;
  NetworkExtensions ext;
  friend bool operator==(const ResponseFinal&, const ResponseFinal&) = default;
};

struct Declare {
  std::optional<std::uint32_t> interest_id;  // I flag: answers that interest's current part
  NetworkExtensions ext;
  Declaration body;
  friend bool operator==(const Declare&, const Declare&) = default;
};

struct Interest {
  std::uint32_t id = 0;
  InterestMode mode = InterestMode::Final;
  InterestOptions options;              // not on the wire when mode == Final
  std::optional<WireExpr> restriction;  // R option; only when mode != Final
  NetworkExtensions ext;
  friend bool operator==(const Interest&, const Interest&) = default;
};

struct NetworkOam {
  std::uint16_t id = 0;
  NetworkExtensions ext;
  OamBody body;
  friend bool operator==(const NetworkOam&, const NetworkOam&) = default;
};

using NetworkMessage = std::variant<Push, Request, Response, ResponseFinal, Declare, Interest, NetworkOam>;

}  // namespace zenoh::proto
