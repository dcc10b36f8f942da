/*
 * Turns codec Error values into one readable line: a fixed phrase for each ErrorKind, then the
 * field name when one is given, then the byte offset.
 */
#include "protocol/result.hpp"

namespace zenoh::proto {

const char* to_string(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::Truncated: return "truncated input";
    case ErrorKind::Overflow: return "value out of range";
    case ErrorKind::InvalidValue: return "invalid value";
    case ErrorKind::UnknownMessage: return "unknown message id";
    case ErrorKind::UnknownMandatoryExtension: return "unknown mandatory extension";
    case ErrorKind::Unsupported: return "unsupported message";
    case ErrorKind::TrailingBytes: return "trailing bytes";
    case ErrorKind::BadBatchLength: return "bad batch length";
    case ErrorKind::EncodeLimit: return "value not encodable";
    case ErrorKind::OutOfMemory: return "out of memory";
  }
  // Reached only for a value outside the enumerators, such as one cast from an arbitrary byte.
  return "unknown error";
}

// Truncated, "FRAME sn" and offset 7 give "truncated input in FRAME sn at byte 7". A null or empty
// `what` drops the " in ..." part.
std::string Error::message() const {
  std::string text = to_string(kind);
  if (what != nullptr && *what != '\0') {
    text += " in ";
    text += what;
  }
  text += " at byte ";
  text += std::to_string(offset);
  return text;
}

}  // namespace zenoh::proto
