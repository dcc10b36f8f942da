#pragma once
// What one remote session declared to us, and how its wire keys resolve.
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "protocol/core.hpp"
#include "protocol/declarations.hpp"
#include "transport/link.hpp"

namespace zenoh::routing {

struct RemoteQueryable {
  std::string key;
  bool complete = false;
};

/// The kinds of declaration passed on between faces.
enum class DeclKind : std::uint8_t { Subscriber, Queryable, Token };

/// An interest of the remote that stays open for later declarations.
struct FutureInterest {
  proto::InterestOptions options;
  bool restricted = false;
  std::optional<std::string> restriction;  // nullopt when restricted to an unusable key: matches nothing
};

/// One entity of another face as declared to this one, under `declared`
/// (its own key, or the key of an aggregating interest).
struct RelayedDecl {
  std::uint64_t from_link = 0;
  DeclKind kind = DeclKind::Subscriber;
  std::uint32_t remote_id = 0;
  std::string declared;
  auto operator<=>(const RelayedDecl&) const = default;
};

struct Face {
  std::shared_ptr<transport::Link> link;
  proto::WhatAmI whatami = proto::WhatAmI::Peer;
  std::unordered_map<std::uint16_t, std::string> keyexprs;  // ids the remote declared
  std::unordered_map<std::uint32_t, std::string> subscribers;
  std::unordered_map<std::uint32_t, RemoteQueryable> queryables;
  std::unordered_map<std::uint32_t, std::string> tokens;
  std::map<std::uint32_t, FutureInterest> future_interests;  // by interest id
  // Declarations of other faces' entities we sent here, with our id for each.
  // Entities of one kind declared under the same key share one id.
  std::map<RelayedDecl, std::uint32_t> relayed;
};

/// The full, canonical key a wire expression stands for on this face, or
/// nullopt when it names an unknown id or is no valid key expression.
std::optional<std::string> resolve_wire_key(const Face& face, const proto::WireExpr& wire);

/// Wire expression for a full key: no prefix, the key as suffix.
proto::WireExpr full_wire_key(const std::string& key);

bool keys_intersect(const std::string& a, const std::string& b);
bool key_includes(const std::string& a, const std::string& b);

}  // namespace zenoh::routing
