#pragma once
// Declarations carried one per DECLARE message, and the INTEREST options.

#include <cstdint>
#include <optional>
#include <variant>

#include "protocol/core.hpp"

namespace zenoh::proto {

struct DeclareKeyExpr {
  std::uint16_t id = 0;  // the sender's id for this key
  WireExpr key;          // mapping is not carried on the wire (always receiver)
  friend bool operator==(const DeclareKeyExpr&, const DeclareKeyExpr&) = default;
};

struct UndeclareKeyExpr {
  std::uint16_t id = 0;
  friend bool operator==(const UndeclareKeyExpr&, const UndeclareKeyExpr&) = default;
};

struct DeclareSubscriber {
  std::uint32_t id = 0;
  WireExpr key;
  friend bool operator==(const DeclareSubscriber&, const DeclareSubscriber&) = default;
};

// Optional key of an undeclaration (mandatory ext 0x5f when present).
struct UndeclareSubscriber {
  std::uint32_t id = 0;
  std::optional<WireExpr> key;
  friend bool operator==(const UndeclareSubscriber&, const UndeclareSubscriber&) = default;
};

struct QueryableInfo {
  bool complete = false;
  std::uint16_t distance = 0;
  friend bool operator==(const QueryableInfo&, const QueryableInfo&) = default;
};

struct DeclareQueryable {
  std::uint32_t id = 0;
  WireExpr key;
  std::optional<QueryableInfo> info;  // absent = incomplete, distance 0
  friend bool operator==(const DeclareQueryable&, const DeclareQueryable&) = default;
};

struct UndeclareQueryable {
  std::uint32_t id = 0;
  std::optional<WireExpr> key;
  friend bool operator==(const UndeclareQueryable&, const UndeclareQueryable&) = default;
};

struct DeclareToken {
  std::uint32_t id = 0;
  WireExpr key;
  friend bool operator==(const DeclareToken&, const DeclareToken&) = default;
};

struct UndeclareToken {
  std::uint32_t id = 0;
  std::optional<WireExpr> key;
  friend bool operator==(const UndeclareToken&, const UndeclareToken&) = default;
};

// Ends the answer to an interest.
struct DeclareFinal {
  friend bool operator==(const DeclareFinal&, const DeclareFinal&) = default;
};

using Declaration = std::variant<DeclareKeyExpr, UndeclareKeyExpr, DeclareSubscriber, UndeclareSubscriber,
                                 DeclareQueryable, UndeclareQueryable, DeclareToken, UndeclareToken, DeclareFinal>;

enum class InterestMode : std::uint8_t { Final = 0, Current = 1, Future = 2, CurrentFuture = 3 };

// What an interest asks for. The R/N/M option bits follow from Interest::restriction.
struct InterestOptions {
  bool keyexprs = false;
  bool subscribers = false;
  bool queryables = false;
  bool tokens = false;
  bool aggregate = false;
  friend bool operator==(const InterestOptions&, const InterestOptions&) = default;
};

}  // namespace zenoh::proto
