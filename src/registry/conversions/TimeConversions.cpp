#include "TimeConversions.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace QzRos2Bridge {

// The target is built with -ffp-contract=off so the product and the sum are
// rounded separately, never fused.
double SecondsFromParts(std::int32_t sec, std::uint32_t nanosec) {
  const double fraction = static_cast<double>(nanosec) * 1e-9;
  return fraction + static_cast<double>(sec);
}

double StampToSeconds(const builtin_interfaces::msg::Time& stamp) {
  return SecondsFromParts(stamp.sec, stamp.nanosec);
}

double DurationToSeconds(const builtin_interfaces::msg::Duration& duration) {
  return SecondsFromParts(duration.sec, duration.nanosec);
}

builtin_interfaces::msg::Duration DurationFromSeconds(double seconds) {
  const double whole = std::floor(seconds);
  // Both bounds are exact doubles; NaN fails both comparisons.
  constexpr double kMin = static_cast<double>(std::numeric_limits<std::int32_t>::min());
  constexpr double kMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  if (!(whole >= kMin && whole <= kMax)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", seconds);
    throw std::out_of_range(std::string("time_from_start ") + text + " s has no Duration form");
  }
  builtin_interfaces::msg::Duration duration;
  duration.sec = static_cast<std::int32_t>(whole);
  // seconds - whole lies in [0, 1], so the product is below 2^32.
  duration.nanosec = static_cast<std::uint32_t>((seconds - whole) * 1e9);
  return duration;
}

}  // namespace QzRos2Bridge
