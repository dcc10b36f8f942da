#pragma once
// Result codes and the exception type of the binding. Every fallible call
// either stores its code through a `ZResult*` given by the caller or, when
// that pointer is null, throws ZException.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zenoh {

// Same width and values as zenoh-c's z_result_t: 0 is success, errors are negative.
using ZResult = std::int8_t;

}  // namespace zenoh

// zenoh-c names its codes in the global namespace; code written against the
// real binding compares against these names, so they live there too.
inline constexpr zenoh::ZResult Z_OK = 0;
inline constexpr zenoh::ZResult Z_EINVAL = -1;
inline constexpr zenoh::ZResult Z_EPARSE = -2;
inline constexpr zenoh::ZResult Z_EIO = -3;
inline constexpr zenoh::ZResult Z_ENETWORK = -4;
inline constexpr zenoh::ZResult Z_ENULL = -5;
inline constexpr zenoh::ZResult Z_EUNAVAILABLE = -6;
inline constexpr zenoh::ZResult Z_EDESERIALIZE = -7;
inline constexpr zenoh::ZResult Z_ESESSION_CLOSED = -8;
inline constexpr zenoh::ZResult Z_EUTF8 = -9;
inline constexpr zenoh::ZResult Z_EGENERIC = -128;

namespace zenoh {

class ZException : public std::runtime_error {
 public:
  // what() is the message directly followed by "(Error code: <code> )".
  ZException(const std::string& message, ZResult code)
      : std::runtime_error(message + "(Error code: " + std::to_string(static_cast<int>(code)) + " )"), e(code) {}

  ZResult code() const noexcept { return e; }

  // Public as in zenoh-cpp, where callers read `ex.e`.
  ZResult e;
};

namespace detail {

// The binding's error convention: hand the code to the caller when it asked
// for it, otherwise throw on failure.
inline void check_result(ZResult code, ZResult* err, std::string_view message) {
  if (err != nullptr) {
    *err = code;
  } else if (code != Z_OK) {
    throw ZException(std::string(message), code);
  }
}

}  // namespace detail
}  // namespace zenoh
