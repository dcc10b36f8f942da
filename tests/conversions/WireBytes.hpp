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

namespace QzRos2Bridge::test {

// "0A 00 12" -> the three bytes; blanks are ignored.
inline std::string FromHex(const std::string& hex) {
  std::string bytes;
  std::string digits;
  for (char c : hex) {
    if (c != ' ') {
      digits += c;
    }
  }
  if (digits.size() % 2 != 0) {
    throw std::invalid_argument("odd number of hex digits: " + hex);
  }
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The bytes as upper-case hex pairs separated by blanks.
inline std::string ToHex(const std::string& bytes) {
  std::string hex;
  char pair[4];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, hex.empty() ? "%02X" : " %02X", c);
    hex += pair;
  }
  return hex;
}

inline std::string WireHex(const google::protobuf::MessageLite& message) {
  return ToHex(message.SerializeAsString());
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
  const std::string bytes = FromHex(hex);
  if (!message.ParseFromString(bytes)) {
    throw std::invalid_argument("payload does not parse: " + hex);
  }
  return message;
}

inline std::uint64_t Bits(double value) {
  std::uint64_t bits;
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

  builtin_interfaces::msg::Time Now() const override {
    ++reads_;
    return stamp_;
  }

  int reads() const { return reads_; }

 private:
  builtin_interfaces::msg::Time stamp_;
  mutable int reads_ = 0;
};

}  // namespace QzRos2Bridge::test
