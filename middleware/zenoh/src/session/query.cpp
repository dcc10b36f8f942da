/*
 * Exposes a received query's key, parameters and optional payload, encoding and attachment, and
 * sends answers through the reply sink in its shared core. Copies made by clone share that core,
 * so any of them can reply. reply and reply_del refuse with Z_EINVAL an empty key or one that does
 * not intersect the query's key, while reply_err sends an error with no key at all. A sink that
 * reports failure maps to Z_EGENERIC.
 */
#include "zenoh/query.hxx"
#include "core/access.hpp"
#include "core/query_core.hpp"
#include "routing/face.hpp"

namespace zenoh {

Query::~Query() = default;

Query Query::clone() const { return Query(core_); }

const KeyExpr& Query::get_keyexpr() const { return core_->key; }
std::string_view Query::get_parameters() const { return core_->parameters; }

std::optional<std::reference_wrapper<const Bytes>> Query::get_payload() const {
  // Absent fields come back as nullopt rather than an empty value, so an empty payload and no
  // payload stay distinct.
  if (!core_ || !core_->payload) return std::nullopt;
  return std::cref(*core_->payload);
}
std::optional<std::reference_wrapper<const Encoding>> Query::get_encoding() const {
  if (!core_ || !core_->encoding) return std::nullopt;
  return std::cref(*core_->encoding);
}
std::optional<std::reference_wrapper<const Bytes>> Query::get_attachment() const {
  if (!core_ || !core_->attachment) return std::nullopt;
  return std::cref(*core_->attachment);
}

void Query::reply(const KeyExpr& key_expr, Bytes&& payload, ReplyOptions&& options, ZResult* err) const {
  const std::string key(key_expr.as_string_view());
  // The querier drops replies outside its key: refuse them here, loudly.
  if (!core_ || key.empty() || !routing::keys_intersect(key, std::string(core_->key.as_string_view()))) {
    detail::check_result(Z_EINVAL, err, "Failed to send reply");
    return;
  }
  // Without an encoding option the default-constructed Encoding is sent.
  const bool ok = core_->sink->send_sample(key, std::move(payload), Z_SAMPLE_KIND_PUT,
                                           options.encoding.value_or(Encoding()), std::move(options.attachment));
  detail::check_result(ok ? Z_OK : Z_EGENERIC, err, "Failed to send reply");
}

void Query::reply_err(Bytes&& payload, ReplyErrOptions&& options, ZResult* err) const {
  if (!core_) {
    detail::check_result(Z_EINVAL, err, "Failed to send reply error");
    return;
  }
  const bool ok = core_->sink->send_error(std::move(payload), options.encoding.value_or(Encoding()));
  detail::check_result(ok ? Z_OK : Z_EGENERIC, err, "Failed to send reply error");
}

void Query::reply_del(const KeyExpr& key_expr, ReplyDelOptions&& options, ZResult* err) const {
  const std::string key(key_expr.as_string_view());
  if (!core_ || key.empty() || !routing::keys_intersect(key, std::string(core_->key.as_string_view()))) {
    detail::check_result(Z_EINVAL, err, "Failed to send reply del");
    return;
  }
  // A delete reply sends empty Bytes and the default Encoding; only the attachment comes from the
  // options.
  const bool ok =
      core_->sink->send_sample(key, Bytes(), Z_SAMPLE_KIND_DELETE, Encoding(), std::move(options.attachment));
  detail::check_result(ok ? Z_OK : Z_EGENERIC, err, "Failed to send reply del");
}

}  // namespace zenoh
