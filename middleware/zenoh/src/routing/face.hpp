#pragma once
// What one remote session declared to us, and how its wire keys resolve.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "protocol/core.hpp"
#include "transport/link.hpp"

namespace zenoh::routing {

struct RemoteQueryable {
  std::string key;
  bool complete = false;
};

struct Face {
  std::shared_ptr<transport::Link> link;
  proto::WhatAmI whatami = proto::WhatAmI::Peer;
  std::unordered_map<std::uint16_t, std::string> keyexprs;  // ids the remote declared
  std::unordered_map<std::uint32_t, std::string> subscribers;
  std::unordered_map<std::uint32_t, RemoteQueryable> queryables;
  std::unordered_map<std::uint32_t, std::string> tokens;
};

/// The full, canonical key a wire expression stands for on this face, or
/// nullopt when it names an unknown id or is no valid key expression.
std::optional<std::string> resolve_wire_key(const Face& face, const proto::WireExpr& wire);

/// Wire expression for a full key: no prefix, the key as suffix.
proto::WireExpr full_wire_key(const std::string& key);

bool keys_intersect(const std::string& a, const std::string& b);
bool key_includes(const std::string& a, const std::string& b);

}  // namespace zenoh::routing
