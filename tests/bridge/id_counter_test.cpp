/*
 * Checks IdCounter's numbering: ids start at zero, or at a given start, and rise by one per Take.
 * Once the largest int32 has been handed out, every later Take throws overflow_error naming the
 * kind instead of wrapping.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "IdCounter.hpp"

namespace {

using QzRos2Bridge::IdCounter;

constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max();

TEST(IdCounterTest, CountsFromZeroWithoutReuse) {
  IdCounter counter("publisher");
  for (std::int32_t want = 0; want < 5; ++want) {
    EXPECT_EQ(counter.Take(), want);
  }
}

TEST(IdCounterTest, RefusesInsteadOfWrappingAfterTheLargestId) {
  // Starting one below the maximum reaches the end after two takes.
  IdCounter counter("subscriber", kLast - 1);
  EXPECT_EQ(counter.Take(), kLast - 1);
  EXPECT_EQ(counter.Take(), kLast);
  // Two attempts show that the refusal holds after the first throw.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      counter.Take();
      FAIL() << "an id after 2147483647 was handed out";
    } catch (const std::overflow_error& error) {
      EXPECT_STREQ(error.what(), "no subscriber id left: 2147483647 was the last");
    }
  }
}

}  // namespace
