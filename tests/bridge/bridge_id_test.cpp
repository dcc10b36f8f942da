#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

// Ids from GenerateBridgeId: version-4 UUIDs with the RFC 4122 variant, in
// lowercase 8-4-4-4-12 form, distinct across calls, and random in every digit
// that is not fixed (a group left undrawn would stay constant).
TEST(BridgeIdTest, GeneratesDistinctRandomVersion4Uuids) {
  const std::regex uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  constexpr int kIds = 200;
  std::set<std::string> ids;
  std::vector<std::set<char>> digits_seen(36);
  for (int i = 0; i < kIds; ++i) {
    const std::string id = GenerateBridgeId();
    ASSERT_TRUE(std::regex_match(id, uuid_v4)) << id;
    ids.insert(id);
    for (std::size_t pos = 0; pos < id.size(); ++pos) digits_seen[pos].insert(id[pos]);
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kIds));
  for (std::size_t pos = 0; pos < digits_seen.size(); ++pos) {
    if (pos == 8 || pos == 13 || pos == 14 || pos == 18 || pos == 23) continue;  // '-' and '4'
    EXPECT_GT(digits_seen[pos].size(), 1u) << "digit " << pos << " never changes";
  }
}

}  // namespace
