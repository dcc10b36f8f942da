#pragma once
// Shared state of one declared entity: its key, its callbacks and the gate
// that tracks running calls. The public handle and the router share it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/callback_gate.hpp"
#include "core/guarded_call.hpp"
#include "zenoh/detail/unique_function.hxx"
#include "zenoh/encoding.hxx"
#include "zenoh/enums.hxx"
#include "zenoh/keyexpr.hxx"
#include "zenoh/query.hxx"
#include "zenoh/sample.hxx"

namespace zenoh::detail {

class SessionCore;

enum class EntityKind : std::uint8_t { Subscriber, Queryable, Token, Publisher };

class EntityCore {
 public:
  EntityCore(EntityKind kind, std::uint32_t id, KeyExpr key, std::weak_ptr<SessionCore> session)
      : kind(kind), id(id), key(std::move(key)), session(std::move(session)) {}

  /// Runs the sample callback unless the entity is being undeclared.
  void deliver(Sample& sample) {
    CallbackGate::Scope scope(gate);
    if (scope && on_sample) guarded_call("subscriber", [&] { on_sample(sample); });
  }
  void deliver(Query& query) {
    CallbackGate::Scope scope(gate);
    if (scope && on_query) guarded_call("queryable", [&] { on_query(query); });
  }

  const EntityKind kind;
  const std::uint32_t id;
  const KeyExpr key;
  const std::weak_ptr<SessionCore> session;

  bool complete = false;  // queryables
  // Publisher defaults.
  std::optional<Encoding> encoding;
  CongestionControl congestion_control = Z_CONGESTION_CONTROL_DEFAULT;
  Priority priority = Z_PRIORITY_DEFAULT;
  bool express = false;
  Reliability reliability = Z_RELIABILITY_DEFAULT;
  Locality allowed_destination = ZC_LOCALITY_ANY;

  UniqueFunction<void(Sample&)> on_sample;
  UniqueFunction<void(Query&)> on_query;
  CallbackGate gate;
  std::atomic<bool> undeclared{false};
};

}  // namespace zenoh::detail
