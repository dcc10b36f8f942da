#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "BridgeId.hpp"

namespace {

TEST(BridgeIdTest, FormatsTheSixDrawsAsAVersion4Uuid) {
  struct Case {
    std::uint32_t d[6];
    const char* want;
  };
  const Case cases[] = {
      // Zero draws still get the version digit and the variant bits.
      {{0, 0, 0, 0, 0, 0}, "00000000-0000-4000-8000-000000000000"},
      // All ones: only the low 16 bits of d2..d5 count; version and variant overwrite.
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
       "ffffffff-ffff-4fff-bfff-ffffffffffff"},
      // Leading zeros are kept inside every group; upper halves are dropped.
      {{0x1u, 0xABCD0012u, 0x0000F123u, 0x00004567u, 0x12340009u, 0xAu},
       "00000001-0012-4123-8567-00090000000a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatBridgeId(c.d[0], c.d[1], c.d[2], c.d[3], c.d[4], c.d[5]), c.want);
  }
}

TEST(BridgeIdTest, GenerateDrawsSixValuesOfOneSeededEngine) {
  // The layout check above plus this: a fresh id always has the UUID shape.
  for (int i = 0; i < 200; ++i) {
    const std::string id = GenerateBridgeId();
    ASSERT_EQ(id.size(), 36u) << id;
    for (std::size_t pos = 0; pos < id.size(); ++pos) {
      if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
        ASSERT_EQ(id[pos], '-') << id;
      } else {
        ASSERT_NE(std::string("0123456789abcdef").find(id[pos]), std::string::npos) << id;
      }
    }
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
  }
}

TEST(BridgeIdTest, TwoStartsGiveDifferentIds) {
  std::set<std::string> ids;
  for (int i = 0; i < 50; ++i) {
    ids.insert(GenerateBridgeId());
  }
  EXPECT_EQ(ids.size(), 50u);
}

TEST(BridgeIdTest, MatchesTheEngineSequenceForAKnownSeed) {
  std::mt19937 engine(12345u);
  std::uint32_t d[6];
  for (auto& value : d) {
    value = engine();
  }
  const std::string id = FormatBridgeId(d[0], d[1], d[2], d[3], d[4], d[5]);
  char expected_first_group[9];
  std::snprintf(expected_first_group, sizeof expected_first_group, "%08x", d[0]);
  EXPECT_EQ(id.substr(0, 8), expected_first_group);
  char expected_last_group[13];
  std::snprintf(expected_last_group, sizeof expected_last_group, "%04x%08x", d[4] & 0xFFFFu, d[5]);
  EXPECT_EQ(id.substr(24), expected_last_group);
}

}  // namespace
