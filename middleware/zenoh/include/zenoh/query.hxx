#pragma once
// A query as a queryable sees it. Replies go back to the querier; the querier
// learns that no more replies follow once the last Query handle is gone.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "zenoh/bytes.hxx"
#include "zenoh/encoding.hxx"
#include "zenoh/enums.hxx"
#include "zenoh/exception.hxx"
#include "zenoh/keyexpr.hxx"

namespace zenoh {

namespace detail {
class QueryCore;
struct Access;
}  // namespace detail

class Query {
 public:
  struct ReplyOptions {
    Priority priority = Z_PRIORITY_DEFAULT;
    CongestionControl congestion_control = Z_CONGESTION_CONTROL_BLOCK;
    bool is_express = false;
    std::optional<Encoding> encoding = {};
    std::optional<Bytes> attachment = {};
    static ReplyOptions create_default() { return {}; }
  };
  struct ReplyErrOptions {
    std::optional<Encoding> encoding = {};
    static ReplyErrOptions create_default() { return {}; }
  };
  struct ReplyDelOptions {
    Priority priority = Z_PRIORITY_DEFAULT;
    CongestionControl congestion_control = Z_CONGESTION_CONTROL_BLOCK;
    bool is_express = false;
    std::optional<Bytes> attachment = {};
    static ReplyDelOptions create_default() { return {}; }
  };

  Query(Query&&) noexcept = default;
  Query& operator=(Query&&) noexcept = default;
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query();

  /// Another handle on the same query; the querier's final waits for every handle.
  Query clone() const;

  const KeyExpr& get_keyexpr() const;
  std::string_view get_parameters() const;
  std::optional<std::reference_wrapper<const Bytes>> get_payload() const;
  std::optional<std::reference_wrapper<const Encoding>> get_encoding() const;
  std::optional<std::reference_wrapper<const Bytes>> get_attachment() const;

  /// Sends a sample on key_expr, which must intersect the query's key.
  void reply(const KeyExpr& key_expr, Bytes&& payload, ReplyOptions&& options = ReplyOptions::create_default(),
             ZResult* err = nullptr) const;
  void reply_err(Bytes&& payload, ReplyErrOptions&& options = ReplyErrOptions::create_default(),
                 ZResult* err = nullptr) const;
  void reply_del(const KeyExpr& key_expr, ReplyDelOptions&& options = ReplyDelOptions::create_default(),
                 ZResult* err = nullptr) const;

 private:
  friend struct detail::Access;
  explicit Query(std::shared_ptr<detail::QueryCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::QueryCore> core_;
};

}  // namespace zenoh
