/*
 * Gathers static helpers that build public objects from internal cores through their private
 * constructors and members, and that read an entity's core back out. Entities and queries are
 * wrapped around shared cores, and null_entity makes an entity whose core is empty. bytes_from
 * makes a Bytes that points into storage held by a shared owner and keeps that owner alive.
 */
#pragma once
// The library's door into the public classes' private parts.
#include <memory>
#include <utility>

#include "zenoh/bytes.hxx"
#include "zenoh/entities.hxx"
#include "zenoh/query.hxx"

namespace zenoh::detail {

struct Access {
  template <class Entity>
  static Entity make_entity(std::shared_ptr<EntityCore> core) {
    return Entity(std::move(core));
  }
  template <class Entity>
  static Entity null_entity() {
    return Entity(std::shared_ptr<EntityCore>());
  }
  static const std::shared_ptr<EntityCore>& core(const DeclaredEntity& e) { return e.core_; }

  static Query make_query(std::shared_ptr<QueryCore> core) { return Query(std::move(core)); }

  /// Wraps owned storage without copying it.
  template <class Owner>
  static Bytes bytes_from(std::shared_ptr<Owner> owner, const std::uint8_t* data, std::size_t len) {
    Bytes b;
    // data and len must lie inside storage kept by owner; the Bytes keeps only the owner alive.
    b.owner_ = std::move(owner);
    b.data_ = data;
    b.len_ = len;
    return b;
  }
  static Bytes bytes_from_vector(std::vector<std::uint8_t>&& v) {
    // The vector is moved into the shared owner before its data pointer is taken, so the pointer
    // refers to the owner's buffer and lasts as long as the Bytes holds that owner.
    auto owner = std::make_shared<std::vector<std::uint8_t>>(std::move(v));
    const auto* data = owner->data();
    const auto len = owner->size();
    return bytes_from(std::move(owner), data, len);
  }
};

}  // namespace zenoh::detail
