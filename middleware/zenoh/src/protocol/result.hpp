#pragma once
// Error values of the codec. Decoding never throws: every failure comes back
// as an Error that names what went wrong and where, short enough for one log line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zenoh::proto {

enum class ErrorKind : std::uint8_t {
  Truncated,                  // input ended inside a field
  Overflow,                   // varint longer than 9 bytes or above the field's bound
  InvalidValue,               // a field holds a value the protocol forbids
  UnknownMessage,             // message id not known in this layer
  UnknownMandatoryExtension,  // peer requires an extension we do not understand
  Unsupported,                // known but not implemented here (JOIN, SHM payloads)
  TrailingBytes,              // a length-delimited body was not fully consumed
  BadBatchLength,             // zero or oversize batch length on the stream
  EncodeLimit,                // a value cannot be represented on the wire
  OutOfMemory,                // allocation failed while building the messages
};

const char* to_string(ErrorKind kind) noexcept;

struct Error {
  ErrorKind kind = ErrorKind::InvalidValue;
  const char* what = "";   // static text: which field or message
  std::size_t offset = 0;  // byte offset in the decoded span (0 when not applicable)

  // "<kind> in <what> at byte <offset>"
  std::string message() const;
};

// Minimal expected-like holder: a T or an Error.
template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Error error) : error_(error) {}         // NOLINT(google-explicit-constructor)

  bool ok() const noexcept { return value_.has_value(); }
  explicit operator bool() const noexcept { return ok(); }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

  const Error& error() const noexcept { return error_; }

 private:
  std::optional<T> value_;
  Error error_{};
};

// Result without a value: ok or an Error.
class Status {
 public:
  Status() = default;
  Status(Error error) : error_(error), ok_(false) {}  // NOLINT(google-explicit-constructor)

  bool ok() const noexcept { return ok_; }
  explicit operator bool() const noexcept { return ok_; }
  const Error& error() const noexcept { return error_; }

 private:
  Error error_{};
  bool ok_ = true;
};

}  // namespace zenoh::proto
