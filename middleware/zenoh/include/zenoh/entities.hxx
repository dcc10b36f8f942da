#pragma once
// Declared entities. Dropping one (or undeclare()) removes it from the network,
// waits until no callback of it is still running (unless called from inside
// that callback) and then runs its drop callback exactly once.
#include <memory>
#include <optional>

#include "zenoh/bytes.hxx"
#include "zenoh/encoding.hxx"
#include "zenoh/enums.hxx"
#include "zenoh/exception.hxx"
#include "zenoh/keyexpr.hxx"

namespace zenoh {

namespace detail {
class EntityCore;
struct Access;
}  // namespace detail

/// Common part of all declared entities: an owning handle that undeclares on drop.
class DeclaredEntity {
 public:
  DeclaredEntity(DeclaredEntity&&) noexcept = default;
  DeclaredEntity& operator=(DeclaredEntity&& other) noexcept;
  DeclaredEntity(const DeclaredEntity&) = delete;
  DeclaredEntity& operator=(const DeclaredEntity&) = delete;
  ~DeclaredEntity();

  /// Key expression it was declared on. Precondition: a valid (non-null) entity.
  const KeyExpr& get_keyexpr() const;
  /// False for an entity returned by a failed declaration (err set) or moved from.
  explicit operator bool() const { return core_ != nullptr; }

 protected:
  DeclaredEntity() = default;
  explicit DeclaredEntity(std::shared_ptr<detail::EntityCore> core) : core_(std::move(core)) {}
  void undeclare_impl(ZResult* err);
  friend struct detail::Access;
  std::shared_ptr<detail::EntityCore> core_;
};

template <class Handler>
class Subscriber;

/// Subscriber delivering samples to the callback given at declaration.
template <>
class Subscriber<void> : public DeclaredEntity {
 public:
  Subscriber(Subscriber&&) noexcept = default;
  Subscriber& operator=(Subscriber&&) noexcept = default;
  void undeclare(ZResult* err = nullptr) && { undeclare_impl(err); }

 private:
  friend struct detail::Access;
  using DeclaredEntity::DeclaredEntity;
};

template <class Handler>
class Queryable;

/// Queryable delivering queries to the callback given at declaration.
template <>
class Queryable<void> : public DeclaredEntity {
 public:
  Queryable(Queryable&&) noexcept = default;
  Queryable& operator=(Queryable&&) noexcept = default;
  void undeclare(ZResult* err = nullptr) && { undeclare_impl(err); }

 private:
  friend struct detail::Access;
  using DeclaredEntity::DeclaredEntity;
};

/// A liveliness token: its key is alive while the token exists.
class LivelinessToken : public DeclaredEntity {
 public:
  LivelinessToken(LivelinessToken&&) noexcept = default;
  LivelinessToken& operator=(LivelinessToken&&) noexcept = default;
  void undeclare(ZResult* err = nullptr) && { undeclare_impl(err); }

 private:
  friend struct detail::Access;
  using DeclaredEntity::DeclaredEntity;
};

/// Publisher on one key expression.
class Publisher : public DeclaredEntity {
 public:
  struct PutOptions {
    std::optional<Encoding> encoding = {};
    std::optional<Bytes> attachment = {};
    static PutOptions create_default() { return {}; }
  };
  struct DeleteOptions {
    static DeleteOptions create_default() { return {}; }
  };

  Publisher(Publisher&&) noexcept = default;
  Publisher& operator=(Publisher&&) noexcept = default;

  /// Publishes to every matching subscriber. With the default congestion
  /// control (drop) a slow remote peer loses the sample instead of blocking us.
  void put(Bytes&& payload, PutOptions&& options = PutOptions::create_default(), ZResult* err = nullptr) const;
  void delete_resource(DeleteOptions&& options = DeleteOptions::create_default(), ZResult* err = nullptr) const;
  void undeclare(ZResult* err = nullptr) && { undeclare_impl(err); }

 private:
  friend struct detail::Access;
  using DeclaredEntity::DeclaredEntity;
};

}  // namespace zenoh
