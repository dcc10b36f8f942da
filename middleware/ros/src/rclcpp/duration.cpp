/*
 * Stores a Duration as a signed 64-bit nanosecond count. Every constructor and operator reduces to
 * that count, and the message conversion splits it back into seconds and nanoseconds.
 */
#include "rclcpp/duration.hpp"

#include <cmath>
#include <limits>

namespace rclcpp
{

namespace
{
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
}  // namespace

// Nanoseconds are simply added, so (1, 500000000) gives 1500000000, and a nanosecond field above
// one second carries over.
Duration::Duration(std::int32_t seconds, std::uint32_t nanoseconds)
: nanoseconds_(static_cast<std::int64_t>(seconds) * kNanosecondsPerSecond + nanoseconds)
{
}

Duration::Duration(std::chrono::nanoseconds nanoseconds) : nanoseconds_(nanoseconds.count()) {}

Duration::Duration(const builtin_interfaces::msg::Duration & duration_msg)
: Duration(duration_msg.sec, duration_msg.nanosec)
{
}

Duration Duration::from_seconds(double seconds)
{
  // Rounds to the nearest nanosecond: 1.5 gives 1500000000.
  return Duration(std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(seconds * 1e9))));
}

Duration Duration::from_nanoseconds(std::int64_t nanoseconds)
{
  return Duration(std::chrono::nanoseconds(nanoseconds));
}

Duration Duration::max()
{
  // The largest value the message form holds; the conversion below clamps to exactly this.
  return Duration(std::numeric_limits<std::int32_t>::max(), 999999999);
}

Duration::operator builtin_interfaces::msg::Duration() const
{
  builtin_interfaces::msg::Duration message;
  constexpr std::int64_t kMin =
    static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min()) * kNanosecondsPerSecond;
  constexpr std::int64_t kMax =
    static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) * kNanosecondsPerSecond +
    999999999;
  // Counts outside the message's range are clamped to the lowest or highest representable value
  // instead of wrapping.
  if (nanoseconds_ <= kMin) {
    message.sec = std::numeric_limits<std::int32_t>::min();
    message.nanosec = 0;
    return message;
  }
  if (nanoseconds_ >= kMax) {
    message.sec = std::numeric_limits<std::int32_t>::max();
    message.nanosec = 999999999;
    return message;
  }
  std::int64_t seconds = nanoseconds_ / kNanosecondsPerSecond;
  std::int64_t remainder = nanoseconds_ % kNanosecondsPerSecond;
  // Division truncates toward zero, so negative counts are shifted: -1500000000 gives seconds -1
  // and remainder -500000000, which become sec -2 and nanosec 500000000.
  if (remainder < 0) {
    remainder += kNanosecondsPerSecond;
    --seconds;
  }
  message.sec = static_cast<std::int32_t>(seconds);
  message.nanosec = static_cast<std::uint32_t>(remainder);
  return message;
}

double Duration::seconds() const
{
  return static_cast<double>(nanoseconds_) * 1e-9;
}

Duration Duration::operator+(const Duration & rhs) const
{
  return from_nanoseconds(nanoseconds_ + rhs.nanoseconds_);
}

Duration Duration::operator-(const Duration & rhs) const
{
  return from_nanoseconds(nanoseconds_ - rhs.nanoseconds_);
}

Duration Duration::operator-() const
{
  return from_nanoseconds(-nanoseconds_);
}

}  // namespace rclcpp
