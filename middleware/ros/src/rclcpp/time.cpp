/*
 * Time keeps a signed nanosecond count and a clock type, and can be built from seconds plus
 * nanoseconds, from a raw count, or from a message. Comparisons and subtracting two Times throw
 * std::runtime_error when the clock types differ. Adding or subtracting a Duration keeps the left
 * operand's clock type without any check.
 */
#include "rclcpp/time.hpp"

#include <limits>
#include <stdexcept>

namespace rclcpp
{

namespace
{

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

void require_same_clock(const Time & lhs, const Time & rhs, const char * message)
{
  if (lhs.get_clock_type() != rhs.get_clock_type()) {
    throw std::runtime_error(message);
  }
}

constexpr const char * kCompareError = "can't compare times with different time sources";

}  // namespace

Time::Time(std::int32_t seconds, std::uint32_t nanoseconds, rcl_clock_type_t clock_type)
: clock_type_(clock_type)
{
  // Only negative seconds are refused; nanoseconds above 1e9 are accepted, so (1, 1500000000)
  // gives 2500000000 ns.
  if (seconds < 0) {
    throw std::runtime_error("cannot store a negative time point in rclcpp::Time");
  }
  // The widening cast comes before the multiply so large seconds do not overflow 32 bits.
  nanoseconds_ = static_cast<std::int64_t>(seconds) * kNanosecondsPerSecond + nanoseconds;
}

// There is no sign check here, so negative counts can be stored.
Time::Time(std::int64_t nanoseconds, rcl_clock_type_t clock_type)
: nanoseconds_(nanoseconds), clock_type_(clock_type)
{
}

Time::Time(const builtin_interfaces::msg::Time & time_msg, rcl_clock_type_t clock_type)
: Time(time_msg.sec, time_msg.nanosec, clock_type)
{
}

Time Time::max(rcl_clock_type_t clock_type)
{
  // 2147483647 s plus 999999999 ns, that is 2147483647999999999 ns.
  return Time(std::numeric_limits<std::int32_t>::max(), 999999999, clock_type);
}

Time::operator builtin_interfaces::msg::Time() const
{
  // Floor division, so a negative count still gives nanosec in [0, 1e9).
  std::int64_t seconds = nanoseconds_ / kNanosecondsPerSecond;
  std::int64_t remainder = nanoseconds_ % kNanosecondsPerSecond;
  // Example: -1 ns gives seconds 0 and remainder -1 from truncating division, which is adjusted to
  // sec -1 and nanosec 999999999.
  if (remainder < 0) {
    remainder += kNanosecondsPerSecond;
    --seconds;
  }
  builtin_interfaces::msg::Time message;
  message.sec = static_cast<std::int32_t>(seconds);
  message.nanosec = static_cast<std::uint32_t>(remainder);
  return message;
}

double Time::seconds() const
{
  return static_cast<double>(nanoseconds_) * 1e-9;
}

bool Time::operator==(const Time & rhs) const
{
  require_same_clock(*this, rhs, kCompareError);
  return nanoseconds_ == rhs.nanoseconds_;
}

bool Time::operator!=(const Time & rhs) const
{
  // Defined through ==, so mismatched clocks throw here as well.
  return !(*this == rhs);
}

bool Time::operator<(const Time & rhs) const
{
  require_same_clock(*this, rhs, kCompareError);
  return nanoseconds_ < rhs.nanoseconds_;
}

bool Time::operator<=(const Time & rhs) const
{
  // Written as < with swapped operands, so it shares that operator's clock check.
  return !(rhs < *this);
}

bool Time::operator>(const Time & rhs) const
{
  return rhs < *this;
}

bool Time::operator>=(const Time & rhs) const
{
  return !(*this < rhs);
}

Duration Time::operator-(const Time & rhs) const
{
  if (clock_type_ != rhs.clock_type_) {
    throw std::runtime_error(
      "can't subtract times with different time sources [" + std::to_string(clock_type_) +
      " != " + std::to_string(rhs.clock_type_) + "]");
  }
  return Duration::from_nanoseconds(nanoseconds_ - rhs.nanoseconds_);
}

Time Time::operator+(const Duration & rhs) const
{
  // Goes through the raw-nanosecond constructor, which checks neither the clock nor the sign.
  return Time(nanoseconds_ + rhs.nanoseconds(), clock_type_);
}

Time Time::operator-(const Duration & rhs) const
{
  return Time(nanoseconds_ - rhs.nanoseconds(), clock_type_);
}

Time & Time::operator+=(const Duration & rhs)
{
  nanoseconds_ += rhs.nanoseconds();
  return *this;
}

Time & Time::operator-=(const Duration & rhs)
{
  nanoseconds_ -= rhs.nanoseconds();
  return *this;
}

Time operator+(const Duration & lhs, const Time & rhs)
{
  return rhs + lhs;
}

}  // namespace rclcpp
