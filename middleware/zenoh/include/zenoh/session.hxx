#pragma once
// A Zenoh session: opened from a Config, it listens and/or connects as the
// configuration says and routes between its own entities and its peers.
//
// Threads: callbacks run on the session's own threads (one reader per link),
// callbacks of one link in order, of different links concurrently. Local puts
// and gets reach local entities on the caller's thread. No lock of the session
// is held while a user callback runs, so callbacks may call back into it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "zenoh/bytes.hxx"
#include "zenoh/config.hxx"
#include "zenoh/detail/unique_function.hxx"
#include "zenoh/encoding.hxx"
#include "zenoh/entities.hxx"
#include "zenoh/enums.hxx"
#include "zenoh/exception.hxx"
#include "zenoh/id.hxx"
#include "zenoh/keyexpr.hxx"
#include "zenoh/query.hxx"
#include "zenoh/sample.hxx"

namespace zenoh {

namespace detail {
class SessionCore;
struct Access;
using SampleHandler = UniqueFunction<void(Sample&)>;
using QueryHandler = UniqueFunction<void(Query&)>;
using ReplyHandler = UniqueFunction<void(Reply&)>;
using DropHandler = UniqueFunction<void()>;
}  // namespace detail

class Session {
 public:
  struct SessionOptions {
    static SessionOptions create_default() { return {}; }
  };
  struct SessionCloseOptions {
    static SessionCloseOptions create_default() { return {}; }
  };
  struct PutOptions {
    Priority priority = Z_PRIORITY_DEFAULT;
    CongestionControl congestion_control = Z_CONGESTION_CONTROL_DEFAULT;
    bool is_express = false;
    std::optional<Encoding> encoding = {};
    std::optional<Bytes> attachment = {};
    static PutOptions create_default() { return {}; }
  };
  struct DeleteOptions {
    Priority priority = Z_PRIORITY_DEFAULT;
    CongestionControl congestion_control = Z_CONGESTION_CONTROL_DEFAULT;
    bool is_express = false;
    static DeleteOptions create_default() { return {}; }
  };
  struct GetOptions {
    QueryTarget target = Z_QUERY_TARGET_DEFAULT;
    QueryConsolidation consolidation = QueryConsolidation();
    Priority priority = Z_PRIORITY_DEFAULT;
    CongestionControl congestion_control = Z_CONGESTION_CONTROL_BLOCK;
    bool is_express = false;
    std::optional<Bytes> payload = {};
    std::optional<Encoding> encoding = {};
    std::optional<Bytes> attachment = {};
    /// 0 = the default of 10 s.
    uint64_t timeout_ms = 0;
    static GetOptions create_default() { return {}; }
  };
  struct QueryableOptions {
    /// Whether this queryable answers for every key it is declared on.
    bool complete = false;
    static QueryableOptions create_default() { return {}; }
  };
  struct SubscriberOptions {
    static SubscriberOptions create_default() { return {}; }
  };
  struct PublisherOptions {
    CongestionControl congestion_control = Z_CONGESTION_CONTROL_DEFAULT;
    Priority priority = Z_PRIORITY_DEFAULT;
    bool is_express = false;
    std::optional<Encoding> encoding = {};
    Reliability reliability = Z_RELIABILITY_DEFAULT;
    Locality allowed_destination = ZC_LOCALITY_ANY;
    static PublisherOptions create_default() { return {}; }
  };
  struct LivelinessDeclarationOptions {
    static LivelinessDeclarationOptions create_default() { return {}; }
  };

  /// Opens a session; throws ZException("Failed to open session") on failure
  /// unless err is given (then *err is set and a closed session returned).
  explicit Session(Config&& config, SessionOptions&& options = SessionOptions::create_default(),
                   ZResult* err = nullptr);
  static Session open(Config&& config, SessionOptions&& options = SessionOptions::create_default(),
                      ZResult* err = nullptr) {
    return Session(std::move(config), std::move(options), err);
  }
  Session(Session&&) noexcept = default;
  Session& operator=(Session&& other) noexcept;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  /// Closes the session if still open.
  ~Session();

  Id get_zid() const;
  /// Undeclares nothing the user still holds, but stops all traffic: links are
  /// closed, pending gets end, later operations fail. Entities may outlive it.
  void close(SessionCloseOptions&& options = SessionCloseOptions::create_default(), ZResult* err = nullptr);
  bool is_closed() const;

  template <class C, class D>
  [[nodiscard]] Subscriber<void> declare_subscriber(const KeyExpr& key_expr, C&& on_sample, D&& on_drop,
                                                    SubscriberOptions&& options = SubscriberOptions::create_default(),
                                                    ZResult* err = nullptr) const {
    static_assert(std::is_invocable_r_v<void, C, Sample&>, "on_sample must be callable as void(Sample&)");
    static_assert(std::is_invocable_r_v<void, D>, "on_drop must be callable as void()");
    return declare_subscriber_erased(key_expr, detail::SampleHandler(std::forward<C>(on_sample)),
                                     detail::DropHandler(std::forward<D>(on_drop)), std::move(options), err);
  }

  template <class C, class D>
  [[nodiscard]] Queryable<void> declare_queryable(const KeyExpr& key_expr, C&& on_query, D&& on_drop,
                                                  QueryableOptions&& options = QueryableOptions::create_default(),
                                                  ZResult* err = nullptr) const {
    static_assert(std::is_invocable_r_v<void, C, Query&>, "on_query must be callable as void(Query&)");
    static_assert(std::is_invocable_r_v<void, D>, "on_drop must be callable as void()");
    return declare_queryable_erased(key_expr, detail::QueryHandler(std::forward<C>(on_query)),
                                    detail::DropHandler(std::forward<D>(on_drop)), std::move(options), err);
  }

  [[nodiscard]] Publisher declare_publisher(const KeyExpr& key_expr,
                                            PublisherOptions&& options = PublisherOptions::create_default(),
                                            ZResult* err = nullptr) const;

  [[nodiscard]] LivelinessToken liveliness_declare_token(
      const KeyExpr& key_expr, LivelinessDeclarationOptions&& options = LivelinessDeclarationOptions::create_default(),
      ZResult* err = nullptr) const;

  void put(const KeyExpr& key_expr, Bytes&& payload, PutOptions&& options = PutOptions::create_default(),
           ZResult* err = nullptr) const;
  void delete_resource(const KeyExpr& key_expr, DeleteOptions&& options = DeleteOptions::create_default(),
                       ZResult* err = nullptr) const;

  /// Sends a query; on_reply runs once per reply, then on_drop exactly once when
  /// every reached queryable has finished or the timeout expired.
  template <class C, class D>
  void get(const KeyExpr& key_expr, const std::string& parameters, C&& on_reply, D&& on_drop,
           GetOptions&& options = GetOptions::create_default(), ZResult* err = nullptr) const {
    static_assert(std::is_invocable_r_v<void, C, Reply&>, "on_reply must be callable as void(Reply&)");
    static_assert(std::is_invocable_r_v<void, D>, "on_drop must be callable as void()");
    get_erased(key_expr, parameters, detail::ReplyHandler(std::forward<C>(on_reply)),
               detail::DropHandler(std::forward<D>(on_drop)), std::move(options), err);
  }

 private:
  friend struct detail::Access;
  Subscriber<void> declare_subscriber_erased(const KeyExpr& key_expr, detail::SampleHandler on_sample,
                                             detail::DropHandler on_drop, SubscriberOptions&& options,
                                             ZResult* err) const;
  Queryable<void> declare_queryable_erased(const KeyExpr& key_expr, detail::QueryHandler on_query,
                                           detail::DropHandler on_drop, QueryableOptions&& options, ZResult* err) const;
  void get_erased(const KeyExpr& key_expr, const std::string& parameters, detail::ReplyHandler on_reply,
                  detail::DropHandler on_drop, GetOptions&& options, ZResult* err) const;

  std::shared_ptr<detail::SessionCore> core_;
};

}  // namespace zenoh
