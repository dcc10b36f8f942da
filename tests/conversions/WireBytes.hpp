// Test helpers: wire bytes as hex text, and a clock that always says the same.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include <google/protobuf/message_lite.h>

#include "conversions/Conversions.hpp"
#include "conversions/StampClock.hpp"
#include "qz_test_support/hex.hpp"

namespace QzRos2Bridge::test {

using qz_test_support::from_hex;
using qz_test_support::to_hex;

// Hex text of the serialized bytes, so expected payloads are written and compared as strings and
// show up readably in failures.
inline std::string WireHex(const google::protobuf::MessageLite& message) {
  return to_hex(message.SerializeAsString());
}

// The hex payload that ToProto makes of a ROS message.
template <typename ProtoT, typename RosT>
std::string OutOfRos(const RosT& message) {
  ProtoT wire;
  ToProto(message, wire);
  return WireHex(wire);
}

template <typename ProtoT>
ProtoT ParseHex(const std::string& hex) {
  ProtoT message;
  const std::string bytes = from_hex(hex);
  // A failed parse throws with the hex in its message rather than returning a half-filled message.
  if (!message.ParseFromString(bytes)) {
    throw std::invalid_argument("payload does not parse: " + hex);
  }
  return message;
}

inline std::uint64_t Bits(double value) {
  std::uint64_t bits;
  // memcpy copies the object representation, the standard way to read a floating value's bits
  // without breaking aliasing rules.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float FloatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

class FixedClock final : public StampClock {
 public:
  FixedClock(std::int32_t sec, std::uint32_t nanosec) {
    stamp_.sec = sec;
    stamp_.nanosec = nanosec;
  }

  // Counts every call so tests can assert how many times a conversion consulted the clock.
  builtin_interfaces::msg::Time Now() const override {
    ++reads_;
    return stamp_;
  }

  int reads() const { return reads_; }

 private:
  builtin_interfaces::msg::Time stamp_;
  // mutable because Now is const but still has to count.
  mutable int reads_ = 0;
};

}  // namespace QzRos2Bridge::test
