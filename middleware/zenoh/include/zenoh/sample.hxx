/*
 * Holds what a subscriber or a querier receives: a Sample carries key, payload, kind, encoding and
 * an optional attachment, a ReplyError carries an error payload with its encoding, and a Reply
 * holds exactly one of the two plus the replier's id when one is given. Sample and Reply declare
 * only move operations, so their copy constructors are deleted. Copies go through clone(), which
 * clones the keys and byte fields member by member.
 */
#pragma once
// What a subscriber or a querier receives.
#include <functional>
#include <optional>
#include <variant>

#include "zenoh/bytes.hxx"
#include "zenoh/encoding.hxx"
#include "zenoh/enums.hxx"
#include "zenoh/id.hxx"
#include "zenoh/keyexpr.hxx"

namespace zenoh {

class Sample {
 public:
  Sample(KeyExpr key_expr, Bytes payload, SampleKind kind, Encoding encoding = {},
         std::optional<Bytes> attachment = std::nullopt)
      : key_expr_(std::move(key_expr)),
        payload_(std::move(payload)),
        kind_(kind),
        encoding_(std::move(encoding)),
        attachment_(std::move(attachment)) {}
  Sample(Sample&&) = default;
  Sample& operator=(Sample&&) = default;

  const KeyExpr& get_keyexpr() const { return key_expr_; }
  const Bytes& get_payload() const { return payload_; }
  SampleKind get_kind() const { return kind_; }
  const Encoding& get_encoding() const { return encoding_; }
  // The returned reference points into this sample, so it stays valid only while the sample lives
  // and is not moved from. It is nullopt when no attachment was set.
  std::optional<std::reference_wrapper<const Bytes>> get_attachment() const {
    if (!attachment_) return std::nullopt;
    return std::cref(*attachment_);
  }
  // KeyExpr's copy constructor is deleted, so the key, payload and attachment are cloned
  // explicitly. A missing attachment stays missing in the clone.
  Sample clone() const {
    return Sample(key_expr_.clone(), payload_.clone(), kind_, encoding_,
                  attachment_ ? std::optional<Bytes>(attachment_->clone()) : std::nullopt);
  }

 private:
  KeyExpr key_expr_;
  Bytes payload_;
  SampleKind kind_;
  Encoding encoding_;
  std::optional<Bytes> attachment_;
};

/// The payload of an error reply.
class ReplyError {
 public:
  ReplyError(Bytes payload, Encoding encoding = {}) : payload_(std::move(payload)), encoding_(std::move(encoding)) {}
  const Bytes& get_payload() const { return payload_; }
  const Encoding& get_encoding() const { return encoding_; }
  ReplyError clone() const { return ReplyError(payload_.clone(), encoding_); }

 private:
  Bytes payload_;
  Encoding encoding_;
};

/// One reply to a get: a sample or an error.
class Reply {
 public:
  explicit Reply(Sample s, std::optional<Id> replier = std::nullopt) : value_(std::move(s)), replier_(replier) {}
  explicit Reply(ReplyError e, std::optional<Id> replier = std::nullopt) : value_(std::move(e)), replier_(replier) {}
  Reply(Reply&&) = default;
  Reply& operator=(Reply&&) = default;

  // A Reply built from a Sample is ok, and one built from a ReplyError is not. Calling get_ok or
  // get_err on the other alternative makes std::get throw std::bad_variant_access.
  bool is_ok() const { return std::holds_alternative<Sample>(value_); }
  /// Precondition: is_ok().
  const Sample& get_ok() const { return std::get<Sample>(value_); }
  /// Precondition: !is_ok().
  const ReplyError& get_err() const { return std::get<ReplyError>(value_); }
  std::optional<Id> get_replier_id() const { return replier_; }

 private:
  std::variant<Sample, ReplyError> value_;
  std::optional<Id> replier_;
};

}  // namespace zenoh
