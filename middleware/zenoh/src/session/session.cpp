/*
 * Implements the public Session over a shared SessionCore: opening, closing, declaring entities
 * and issuing put, delete and get. Each declaration builds an EntityCore, fills it from the
 * options, registers it with the core's router and wraps it in the returned handle. Every
 * operation first checks that the session is open and the key is not empty, and reports either
 * failure as Z_ESESSION_CLOSED. A Session without a core counts as closed.
 */
#include "zenoh/session.hxx"

#include "config/config_model.hpp"
#include "core/access.hpp"
#include "core/entity_core.hpp"
#include "core/get_state.hpp"
#include "routing/reply_sinks.hpp"
#include "session/session_core.hpp"
#include "transport/log.hpp"

namespace zenoh {
namespace {

// Used when GetOptions leave timeout_ms at 0.
constexpr std::uint64_t kDefaultGetTimeoutMs = 10'000;

}  // namespace

Session::Session(Config&& config, SessionOptions&&, ZResult* err) {
  const detail::ConfigModel* model = detail::config_model(config);
  // config_model gave no model: nothing is opened and the error is Z_EINVAL.
  if (model == nullptr) {
    detail::check_result(Z_EINVAL, err, "Failed to open session");
    return;
  }
  std::string error;
  core_ = detail::SessionCore::open(*model, error);
  if (!core_) {
    // The detailed reason goes only to the log; the caller sees Z_EGENERIC.
    transport::log_line("cannot open session: " + error);
    detail::check_result(Z_EGENERIC, err, "Failed to open session");
    return;
  }
  detail::check_result(Z_OK, err, "");
}

Session& Session::operator=(Session&& other) noexcept {
  if (this != &other) {
    // Assigning over a live session closes it first, stopping its threads and undeclaring its
    // entities.
    if (core_) core_->close();
    core_ = std::move(other.core_);
  }
  return *this;
}

Session::~Session() {
  if (core_) core_->close();
}

// A Session without a core gives a default Id.
Id Session::get_zid() const { return core_ ? routing::to_id(core_->zid()) : Id(); }

void Session::close(SessionCloseOptions&&, ZResult* err) {
  // SessionCore::close returns at once after its first call, so closing twice still reports Z_OK.
  if (core_) core_->close();
  detail::check_result(Z_OK, err, "");
}

bool Session::is_closed() const { return !core_ || core_->closed(); }

namespace {

std::shared_ptr<detail::EntityCore> make_entity(const std::shared_ptr<detail::SessionCore>& core,
                                                detail::EntityKind kind, const KeyExpr& key) {
  // Ids come from one per-session counter starting at 1; the entity keeps its own clone of the
  // key.
  return std::make_shared<detail::EntityCore>(kind, core->next_entity_id(), key.clone(), core);
}

}  // namespace

Subscriber<void> Session::declare_subscriber_erased(const KeyExpr& key_expr, detail::SampleHandler on_sample,
                                                    detail::DropHandler on_drop, SubscriberOptions&&,
                                                    ZResult* err) const {
  if (is_closed() || key_expr.as_string_view().empty()) {
    detail::check_result(Z_ESESSION_CLOSED, err, "Failed to declare Subscriber");
    return detail::Access::null_entity<Subscriber<void>>();
  }
  auto e = make_entity(core_, detail::EntityKind::Subscriber, key_expr);
  e->on_sample = std::move(on_sample);
  // The finish step captures a raw pointer because the gate is a member of the entity: capturing
  // the shared_ptr would make the entity own itself and never be freed. It clears the sample
  // handler before the drop runs, and resets drop so whatever it captured is released at finish
  // rather than when the entity dies.
  e->gate.set_finish([e = e.get(), drop = std::move(on_drop)]() mutable {
    e->on_sample = {};
    if (drop) detail::guarded_call("subscriber drop", [&] { drop(); });
    drop = {};
  });
  core_->router().declare(e);
  detail::check_result(Z_OK, err, "");
  return detail::Access::make_entity<Subscriber<void>>(std::move(e));
}

Queryable<void> Session::declare_queryable_erased(const KeyExpr& key_expr, detail::QueryHandler on_query,
                                                  detail::DropHandler on_drop, QueryableOptions&& options,
                                                  ZResult* err) const {
  if (is_closed() || key_expr.as_string_view().empty()) {
    detail::check_result(Z_ESESSION_CLOSED, err, "Failed to declare Queryable");
    return detail::Access::null_entity<Queryable<void>>();
  }
  auto e = make_entity(core_, detail::EntityKind::Queryable, key_expr);
  e->complete = options.complete;
  e->on_query = std::move(on_query);
  e->gate.set_finish([e = e.get(), drop = std::move(on_drop)]() mutable {
    e->on_query = {};
    if (drop) detail::guarded_call("queryable drop", [&] { drop(); });
    drop = {};
  });
  core_->router().declare(e);
  detail::check_result(Z_OK, err, "");
  return detail::Access::make_entity<Queryable<void>>(std::move(e));
}

Publisher Session::declare_publisher(const KeyExpr& key_expr, PublisherOptions&& options, ZResult* err) const {
  if (is_closed() || key_expr.as_string_view().empty()) {
    detail::check_result(Z_ESESSION_CLOSED, err, "Failed to declare Publisher");
    return detail::Access::null_entity<Publisher>();
  }
  auto e = make_entity(core_, detail::EntityKind::Publisher, key_expr);
  // Publisher options are copied into the entity once; each put reads them from there, and only
  // the encoding can be overridden per call.
  e->encoding = std::move(options.encoding);
  e->congestion_control = options.congestion_control;
  e->priority = options.priority;
  e->express = options.is_express;
  e->reliability = options.reliability;
  e->allowed_destination = options.allowed_destination;
  core_->router().declare(e);
  detail::check_result(Z_OK, err, "");
  return detail::Access::make_entity<Publisher>(std::move(e));
}

LivelinessToken Session::liveliness_declare_token(const KeyExpr& key_expr, LivelinessDeclarationOptions&&,
                                                  ZResult* err) const {
  if (is_closed() || key_expr.as_string_view().empty()) {
    detail::check_result(Z_ESESSION_CLOSED, err, "Failed to declare Liveliness Token");
    return detail::Access::null_entity<LivelinessToken>();
  }
  // A token carries no handlers and no finish step; only the router declaration is made.
  auto e = make_entity(core_, detail::EntityKind::Token, key_expr);
  core_->router().declare(e);
  detail::check_result(Z_OK, err, "");
  return detail::Access::make_entity<LivelinessToken>(std::move(e));
}

void Session::put(const KeyExpr& key_expr, Bytes&& payload, PutOptions&& options, ZResult* err) const {
  if (is_closed() || key_expr.as_string_view().empty()) {
    detail::check_result(Z_ESESSION_CLOSED, err, "Failed to perform put operation");
    return;
  }
  routing::Publication pub;
  pub.key = std::string(key_expr.as_string_view());
  pub.payload = std::move(payload);
  // Unlike Publisher::put, reliability and destination are not set here and keep the Publication
  // defaults.
  pub.encoding = std::move(options.encoding);
  pub.attachment = std::move(options.attachment);
  pub.congestion_control = options.congestion_control;
  pub.priority = options.priority;
  pub.express = options.is_express;
  const bool ok = core_->router().publish(std::move(pub));
  detail::check_result(ok ? Z_OK : Z_EGENERIC, err, "Failed to perform put operation");
}

void Session::delete_resource(const KeyExpr& key_expr, DeleteOptions&& options, ZResult* err) const {
  if (is_closed() || key_expr.as_string_view().empty()) {
    detail::check_result(Z_ESESSION_CLOSED, err, "Failed to perform delete operation");
    return;
  }
  routing::Publication pub;
  pub.key = std::string(key_expr.as_string_view());
  pub.kind = Z_SAMPLE_KIND_DELETE;
  pub.congestion_control = options.congestion_control;
  pub.priority = options.priority;
  pub.express = options.is_express;
  const bool ok = core_->router().publish(std::move(pub));
  detail::check_result(ok ? Z_OK : Z_EGENERIC, err, "Failed to perform delete operation");
}

void Session::get_erased(const KeyExpr& key_expr, const std::string& parameters, detail::ReplyHandler on_reply,
                         detail::DropHandler on_drop, GetOptions&& options, ZResult* err) const {
  if (is_closed() || key_expr.as_string_view().empty()) {
    detail::check_result(Z_ESESSION_CLOSED, err, "Failed to perform get operation");
    if (on_drop) on_drop();  // the callbacks are consumed either way; the drop still runs once
    return;
  }
  // Example: timeout_ms 0 gives a deadline 10 000 ms from now; timeout_ms 250 gives 250 ms.
  const auto timeout = std::chrono::milliseconds(options.timeout_ms ? options.timeout_ms : kDefaultGetTimeoutMs);
  // The state holds the key, the absolute deadline and both handlers; the session's timer thread
  // expires it through the router once the deadline passes.
  auto state = std::make_shared<detail::GetState>(std::string(key_expr.as_string_view()),
                                                  detail::GetState::Clock::now() + timeout, std::move(on_reply),
                                                  std::move(on_drop));
  core_->router().get(key_expr, parameters, std::move(options), std::move(state));
  detail::check_result(Z_OK, err, "");
}

}  // namespace zenoh
