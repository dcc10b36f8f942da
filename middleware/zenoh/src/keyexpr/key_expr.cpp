/*
 * Wraps the text-level key expression functions in the public KeyExpr type. Every KeyExpr this
 * code builds holds canonical text, and an empty text stands for a key that failed to build or was
 * moved from. Such empty keys are rejected by intersects, includes, concat and join. Results are
 * reported through detail::check_result with Z_OK or Z_EINVAL.
 */
#include "keyexpr/keyexpr.hpp"
#include "zenoh/keyexpr.hxx"

#include <utility>

namespace zenoh {

KeyExpr::KeyExpr(std::string_view key_expr, bool autocanonize, ZResult* err) {
  std::string text = autocanonize ? detail::keyexpr::canonize(key_expr) : std::string(key_expr);
  // check_canon returns a Defect when the text is not canonical, so a non-empty optional means
  // failure and text_ keeps its default.
  if (detail::keyexpr::check_canon(text)) {
    detail::check_result(Z_EINVAL, err, "Failed to construct KeyExpr from: " + std::string(key_expr));
    return;
  }
  text_ = std::move(text);
  detail::check_result(Z_OK, err, {});
}

// std::exchange leaves the source with empty text, which the other methods treat as an invalid
// key.
KeyExpr::KeyExpr(KeyExpr&& other) noexcept : text_(std::exchange(other.text_, {})) {}

KeyExpr& KeyExpr::operator=(KeyExpr&& other) noexcept {
  text_ = std::exchange(other.text_, {});
  return *this;
}

KeyExpr KeyExpr::clone() const {
  KeyExpr copy;
  copy.text_ = text_;
  return copy;
}

bool KeyExpr::intersects(const KeyExpr& other) const {
  if (text_.empty() || other.text_.empty()) return false;
  return detail::keyexpr::intersects(text_, other.text_);
}

bool KeyExpr::includes(const KeyExpr& other) const {
  if (text_.empty() || other.text_.empty()) return false;
  return detail::keyexpr::includes(text_, other.text_);
}

KeyExpr KeyExpr::concat(std::string_view suffix, ZResult* err) const {
  const std::string text = text_ + std::string(suffix);
  if (text_.empty() || detail::keyexpr::check_canon(text)) {
    detail::check_result(Z_EINVAL, err, "Failed to concatenate KeyExpr: " + text);
    return KeyExpr();
  }
  KeyExpr result;
  result.text_ = text;
  detail::check_result(Z_OK, err, {});
  return result;
}

KeyExpr KeyExpr::join(const KeyExpr& other, ZResult* err) const {
  const std::string text = detail::keyexpr::canonize(text_ + "/" + other.text_);
  if (text_.empty() || other.text_.empty() || detail::keyexpr::check_canon(text)) {
    detail::check_result(Z_EINVAL, err, "Failed to join KeyExpr: " + text_ + "/" + other.text_);
    return KeyExpr();
  }
  KeyExpr result;
  result.text_ = text;
  detail::check_result(Z_OK, err, {});
  return result;
}

bool KeyExpr::is_canon(std::string_view text, ZResult* err) {
  const bool canon = !detail::keyexpr::check_canon(text).has_value();
  // err is written only when a pointer is given; the text is never canonized here.
  if (err != nullptr) *err = canon ? Z_OK : Z_EINVAL;
  return canon;
}

}  // namespace zenoh
