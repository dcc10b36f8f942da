/*
 * Pins bit-exact results of the seconds helpers for Time and Duration parts, and the split of a
 * double back into a Duration. The tests cover both int32 ends of the range, the values that must
 * be refused with std::out_of_range, and the exact text of that error.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "WireBytes.hpp"
#include "conversions/TimeConversions.hpp"

namespace QzRos2Bridge {
namespace {

using test::Bits;

constexpr std::int32_t kMinSec = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxSec = std::numeric_limits<std::int32_t>::max();

struct SecondsCase {
  std::int32_t sec;
  std::uint32_t nanosec;
  std::uint64_t bits;
};

// Expected values are nanosec * 1e-9 rounded, then + sec rounded: dividing by
// 1e9 or fusing the two steps gives another last bit for some of them.
TEST(SecondsFromParts, MultipliesFirstThenAddsWithoutNormalising) {
  // In the last case 2147483647 + 0.999999999 rounds to exactly 2^31, because doubles near 2^31
  // lie 2^-22 apart. The same table runs through all three helpers, so they must agree to the bit.
  const SecondsCase cases[] = {
      {0, 0, 0x0000000000000000},
      {1, 500000000, 0x3FF8000000000000},   // 1.5
      {-1, 500000000, 0xBFE0000000000000},  // -0.5
      {1, 1500000000, 0x4004000000000000},  // 2.5: nanosec above 10^9 kept
      {0, 3, 0x3E29C511DC3A41E0},           // 3.0000000000000004e-09
      {1, 700000000, 0x3FFB333333333334},   // 1.7000000000000002
      {-2, 300000000, 0xBFFB333333333333},  // -1.7
      {kMinSec, 4294967295u, 0xC1DFFFFFFEED1F41},
      {kMaxSec, 999999999, 0x41E0000000000000},  // rounds up to 2^31
  };
  for (const SecondsCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sec << " s " << c.nanosec << " ns");
    EXPECT_EQ(Bits(SecondsFromParts(c.sec, c.nanosec)), c.bits);

    builtin_interfaces::msg::Time stamp;
    stamp.sec = c.sec;
    stamp.nanosec = c.nanosec;
    EXPECT_EQ(Bits(StampToSeconds(stamp)), c.bits);

    builtin_interfaces::msg::Duration duration;
    duration.sec = c.sec;
    duration.nanosec = c.nanosec;
    EXPECT_EQ(Bits(DurationToSeconds(duration)), c.bits);
  }
}

struct DurationCase {
  double seconds;
  std::int32_t sec;
  std::uint32_t nanosec;
};

TEST(DurationFromSeconds, FloorsSecondsAndTruncatesNanoseconds) {
  // Seconds floor toward minus infinity and nanoseconds are the remainder times 10^9, cut off. For
  // example, -1.7 gives sec -2 with 0.3 s left, so nanosec is 300000000. -0.0 must give the same
  // parts as 0.0.
  const DurationCase cases[] = {
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {2.25, 2, 250000000},
      {3.999999999, 3, 999999998},  // the product falls just below 999999999
      {-1.7, -2, 300000000},
      {-0.5, -1, 500000000},
      {2147483647.5, kMaxSec, 500000000},
      {-2147483648.0, kMinSec, 0},
  };
  for (const DurationCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds);
    const builtin_interfaces::msg::Duration duration = DurationFromSeconds(c.seconds);
    EXPECT_EQ(duration.sec, c.sec);
    EXPECT_EQ(duration.nanosec, c.nanosec);
  }
}

TEST(DurationFromSeconds, RefusesValuesWithoutDurationForm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 2147483648.0 floors to one above kMaxSec, and -2147483648.5 floors to one below kMinSec, so
  // neither fits the int32 sec field. NaN and the infinities have no floor to take.
  const double refused[] = {nan, -nan, inf, -inf, 2147483648.0, -2147483648.5, 1e300, -1e300};
  for (double seconds : refused) {
    SCOPED_TRACE(::testing::Message() << seconds);
    EXPECT_THROW(DurationFromSeconds(seconds), std::out_of_range);
  }
}

TEST(DurationFromSeconds, ErrorTextNamesTheValue) {
  try {
    DurationFromSeconds(std::numeric_limits<double>::infinity());
    FAIL() << "no exception";
  } catch (const std::out_of_range& error) {
    // The text embeds the refused value as the conversion formats it, here inf, so a change in
    // that formatting changes this string.
    EXPECT_STREQ(error.what(), "time_from_start inf s has no Duration form");
  }
}

}  // namespace
}  // namespace QzRos2Bridge
