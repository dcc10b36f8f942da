// Time values between ROS (whole seconds plus nanoseconds) and the wire
// (a double number of seconds).
#pragma once

#include <cstdint>

#include <builtin_interfaces/msg/duration.hpp>
#include <builtin_interfaces/msg/time.hpp>

namespace QzRos2Bridge {

// nanosec * 1e-9 + sec, product first, each step rounded to double; a
// nanosec of 10^9 or more is used as it is.
double SecondsFromParts(std::int32_t sec, std::uint32_t nanosec);

double StampToSeconds(const builtin_interfaces::msg::Time& stamp);
double DurationToSeconds(const builtin_interfaces::msg::Duration& duration);

// sec = floor(seconds), nanosec = trunc((seconds - sec) * 1e9). Throws
// std::out_of_range when seconds is not finite or its floor does not fit
// a signed 32-bit count.
builtin_interfaces::msg::Duration DurationFromSeconds(double seconds);

// A ROS uint8 carried in a wire uint32 keeps its low 8 bits.
constexpr std::uint8_t Low8Bits(std::uint32_t value) {
  return static_cast<std::uint8_t>(value & 0xFFu);
}

}  // namespace QzRos2Bridge
