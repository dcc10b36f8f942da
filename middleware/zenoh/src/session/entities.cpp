/*
 * Undeclares entities and publishes through a declared Publisher. undeclare_entity is the one
 * teardown path: the atomic undeclared flag lets only its first caller remove the entity from the
 * router and close its gate, so the destructor, move assignment, explicit undeclare and a session
 * close cannot do it twice. Publisher operations reach the session through a weak reference and
 * fail with Z_ESESSION_CLOSED once it is gone or closed.
 */
#include "zenoh/entities.hxx"
#include "core/access.hpp"
#include "core/entity_core.hpp"
#include "session/entity_ops.hpp"
#include "session/session_core.hpp"

namespace zenoh {

void detail::undeclare_entity(const std::shared_ptr<EntityCore>& entity) {
  if (entity->undeclared.exchange(true)) return;
  // The session may already be destroyed; then only the gate is closed.
  if (auto session = entity->session.lock()) session->router().undeclare(*entity);
  entity->gate.close();
}

DeclaredEntity& DeclaredEntity::operator=(DeclaredEntity&& other) noexcept {
  if (this != &other) {
    // The entity being overwritten is undeclared before it is replaced, so it is not left
    // registered.
    if (core_) detail::undeclare_entity(core_);
    core_ = std::move(other.core_);
  }
  return *this;
}

DeclaredEntity::~DeclaredEntity() {
  if (core_) detail::undeclare_entity(core_);
}

const KeyExpr& DeclaredEntity::get_keyexpr() const { return core_->key; }

void DeclaredEntity::undeclare_impl(ZResult* err) {
  if (!core_) {
    detail::check_result(Z_ENULL, err, "Failed to undeclare");
    return;
  }
  // Moving the core out first leaves this object null, so a second undeclare reports Z_ENULL.
  auto core = std::move(core_);
  detail::undeclare_entity(core);
  detail::check_result(Z_OK, err, "");
}

void Publisher::put(Bytes&& payload, PutOptions&& options, ZResult* err) const {
  auto session = core_ ? core_->session.lock() : nullptr;
  if (!session || session->closed()) {
    detail::check_result(Z_ESESSION_CLOSED, err, "Failed to perform put operation");
    return;
  }
  routing::Publication pub;
  pub.key = std::string(core_->key.as_string_view());
  pub.payload = std::move(payload);
  // A per-call encoding overrides the one given at declaration.
  pub.encoding = options.encoding ? std::move(options.encoding) : core_->encoding;
  pub.attachment = std::move(options.attachment);
  pub.congestion_control = core_->congestion_control;
  pub.priority = core_->priority;
  pub.express = core_->express;
  pub.reliable = core_->reliability == Z_RELIABILITY_RELIABLE;
  pub.destination = core_->allowed_destination;
  const bool ok = session->router().publish(std::move(pub));
  detail::check_result(ok ? Z_OK : Z_EGENERIC, err, "Failed to perform put operation");
}

void Publisher::delete_resource(DeleteOptions&&, ZResult* err) const {
  auto session = core_ ? core_->session.lock() : nullptr;
  if (!session || session->closed()) {
    detail::check_result(Z_ESESSION_CLOSED, err, "Failed to perform delete operation");
    return;
  }
  routing::Publication pub;
  pub.key = std::string(core_->key.as_string_view());
  // A delete carries no payload or encoding, and its options argument is not read.
  pub.kind = Z_SAMPLE_KIND_DELETE;
  pub.congestion_control = core_->congestion_control;
  pub.priority = core_->priority;
  pub.express = core_->express;
  pub.destination = core_->allowed_destination;
  const bool ok = session->router().publish(std::move(pub));
  detail::check_result(ok ? Z_OK : Z_EGENERIC, err, "Failed to perform delete operation");
}

}  // namespace zenoh
