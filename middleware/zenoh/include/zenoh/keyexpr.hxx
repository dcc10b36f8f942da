#pragma once
// Key expressions (zenoh-cpp shape): a canonical '/'-separated expression
// with the wildcards `*`, `**` and `$*`.

#include <string>
#include <string_view>
#include <type_traits>

#include "exception.hxx"

namespace zenoh {

class KeyExpr {
 public:
  // Canonizes first unless `autocanonize` is false. A refused text throws
  // ZException "Failed to construct KeyExpr from: <text>" when `err` is null;
  // otherwise the code goes to *err and the key expression is left empty.
  KeyExpr(std::string_view key_expr, bool autocanonize = true, ZResult* err = nullptr);

  template <class T, class = std::enable_if_t<std::is_convertible_v<const T&, std::string_view> &&
                                              !std::is_same_v<std::decay_t<T>, std::string_view>>>
  KeyExpr(const T& key_expr, bool autocanonize = true, ZResult* err = nullptr)
      : KeyExpr(static_cast<std::string_view>(key_expr), autocanonize, err) {}

  KeyExpr(KeyExpr&& other) noexcept;
  KeyExpr& operator=(KeyExpr&& other) noexcept;
  KeyExpr(const KeyExpr&) = delete;
  KeyExpr& operator=(const KeyExpr&) = delete;
  ~KeyExpr() = default;

  KeyExpr clone() const;

  std::string_view as_string_view() const noexcept { return text_; }

  // Some key belongs to both sets.
  bool intersects(const KeyExpr& other) const;
  // Every key of `other` is a key of this one.
  bool includes(const KeyExpr& other) const;

  // This expression directly followed by `suffix`; the result must be canonical.
  KeyExpr concat(std::string_view suffix, ZResult* err = nullptr) const;
  // This expression, '/', then `other`, canonized.
  KeyExpr join(const KeyExpr& other, ZResult* err = nullptr) const;

  static bool is_canon(std::string_view text, ZResult* err = nullptr);

  bool operator==(const KeyExpr& other) const noexcept { return text_ == other.text_; }
  bool operator==(std::string_view other) const noexcept { return text_ == other; }
  bool operator==(const std::string& other) const noexcept { return text_ == other; }
  bool operator==(const char* other) const noexcept { return text_ == other; }

 private:
  KeyExpr() = default;

  std::string text_;  // canonical, or empty when construction failed or after a move
};

}  // namespace zenoh
