/*
 * Tests the key-expression layer at two levels. The first is the internal functions: the canon
 * check that names a Defect, canonization, and the intersects/includes relations. The second is
 * the public zenoh::KeyExpr wrapper and its error reporting. A shared relation table feeds both a
 * fixed expectation check and a brute-force cross-check. That check uses a small matcher built
 * from split, chunk_matches and key_matches over a generated set of concrete keys. Two seeded
 * random tests check that canonization is idempotent and that the relations stay consistent.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keyexpr/keyexpr.hpp"
#include "zenoh/keyexpr.hxx"

namespace ke = zenoh::detail::keyexpr;
using ke::Defect;

namespace {

// An empty defect means the text is expected to be canonical.
struct CanonCase {
  const char* text;
  std::optional<Defect> defect;
};

TEST(KeyExprCanonForm, AcceptsCanonicalAndNamesTheDefectOfOthers) {
  const std::vector<CanonCase> cases = {
      {"a", std::nullopt},
      {"a/b/c", std::nullopt},
      {"*", std::nullopt},
      {"**", std::nullopt},
      {"a/*/**", std::nullopt},
      {"*/*/**/b/**", std::nullopt},
      {"a$*", std::nullopt},
      {"$*a", std::nullopt},
      {"a$*b$*c", std::nullopt},
      {"@verbatim/x", std::nullopt},
      {"qz/1b4e28ba-2fa1-11d2-883f-0016d3cca427/data/chatter", std::nullopt},
      {"caf\xc3\xa9/\xe2\x82\xac", std::nullopt},
      {"", Defect::Empty},
      {"/a", Defect::EmptyChunk},
      {"a/", Defect::EmptyChunk},
      {"a//b", Defect::EmptyChunk},
      {"/", Defect::EmptyChunk},
      {"a#b", Defect::ForbiddenCharacter},
      {"a/b?x=1", Defect::ForbiddenCharacter},
      {"a*", Defect::StarInChunk},
      {"*a", Defect::StarInChunk},
      {"***", Defect::StarInChunk},
      {"a/$**", Defect::StarInChunk},
      {"a$", Defect::UnboundDollar},
      {"a$b", Defect::UnboundDollar},
      {"$*$", Defect::UnboundDollar},
      {"a$*$*", Defect::DollarStarRun},
      {"a/$*", Defect::LoneDollarStar},
      {"**/**", Defect::DoubleWildAfterDoubleWild},
      {"a/**/*", Defect::SingleWildAfterDoubleWild},
      {"a/\xff", Defect::InvalidUtf8},
      {"a/\xc0\xaf", Defect::InvalidUtf8},  // overlong '/'
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ke::check_canon(c.text), c.defect) << '"' << c.text << '"';
  }
}

// The rewrites show the rules: repeated `**` collapse to one, and a `*` after `**` moves in front
// of it. Runs of `$*` shrink to one, and a chunk that is only `$*` becomes `*`. Empty chunks
// cannot be fixed and pass through unchanged.
TEST(KeyExprCanonize, RewritesToTheCanonicalForm) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"a/b", "a/b"},
      {"**/**", "**"},
      {"a/**/**/**/b", "a/**/b"},
      {"**/*", "*/**"},
      {"a/**/*/**/*/b", "a/*/*/**/b"},
      {"**/*/c/**/**", "*/**/c/**"},
      {"*/*", "*/*"},
      {"hello/foo$*$*/bar", "hello/foo$*/bar"},
      {"a$*$*$*b", "a$*b"},
      {"$*", "*"},
      {"$*$*/x/$*", "*/x/*"},
      {"$*/**/$*", "*/*/**"},
      // Defects canonization cannot mend stay visible.
      {"/a/b/", "/a/b/"},
      {"a//b", "a//b"},
  };
  for (const auto& [input, expected] : cases) {
    const std::string canon = ke::canonize(input);
    EXPECT_EQ(canon, expected) << input;
  }
  // Canonization is idempotent and its valid results pass the canon check.
  for (const auto& [input, expected] : cases) {
    const std::string once = ke::canonize(input);
    EXPECT_EQ(ke::canonize(once), once) << input;
  }
  // Mixes every mergeable defect in one text and expects the result to pass the canon check.
  EXPECT_FALSE(ke::check_canon(ke::canonize("**/*/**/*/$*$*")).has_value());
}

// One row gives the expected intersection, which is symmetric, and the inclusion in each
// direction.
struct RelationCase {
  const char* a;
  const char* b;
  bool intersects;
  bool a_includes_b;
  bool b_includes_a;
};

// A function-local static, so the table is built once and shared by the table test and the
// brute-force test.
const std::vector<RelationCase>& relation_cases() {
  static const std::vector<RelationCase> cases = {
      {"a/b", "a/b", true, true, true},
      {"a/b", "a/c", false, false, false},
      {"a/b", "a/b/c", false, false, false},
      {"a/*", "a/b", true, true, false},
      {"a/*", "a", false, false, false},
      {"a/*", "a/b/c", false, false, false},
      {"*", "**", true, false, true},
      {"a/**", "a", true, true, false},  // ** also matches zero chunks
      {"a/**", "a/b/c/d", true, true, false},
      {"**", "a/b", true, true, false},
      {"**/z", "a/b/z", true, true, false},
      {"**/z", "z", true, true, false},
      {"a/**/z", "a/z", true, true, false},
      {"a/**/z", "a/*/z", true, true, false},
      {"a/**/z", "a/**/y/z", true, true, false},
      {"a/*/**", "a/b/**", true, true, false},
      {"a/*/**", "a/**", true, false, true},
      {"*/a", "a/*", true, false, false},
      {"**/a/**", "**/b/**", true, false, false},
      {"a/**/b", "a/**/c", false, false, false},
      {"*/**/b", "**/a/*", true, false, false},
      // Sub-chunk wildcards.
      {"a$*", "ab", true, true, false},
      {"a$*", "a", true, true, false},  // $* matches the empty run
      {"a$*", "b$*", false, false, false},
      {"a$*", "$*b", true, false, false},
      {"a$*", "ab$*", true, true, false},
      {"a$*c", "a$*b$*c", true, true, false},
      {"a$*c", "abd", false, false, false},
      {"$*x$*", "ab$*", true, false, false},
      {"$*x$*", "x$*", true, true, false},
      {"a$*", "*", true, false, true},
      {"foo$*/bar", "*/b$*", true, false, true},
      {"$*a$*b", "$*b$*a", false, false, false},  // one ends in b, the other in a
      {"$*a$*", "$*b$*", true, false, false},
      // Verbatim chunks only match themselves.
      {"@a", "*", false, false, false},
      {"@a", "**", false, false, false},
      {"@a/b", "**/b", false, false, false},
      {"x/@a/b", "x/*/b", false, false, false},
      {"@a/**", "@a/b", true, true, false},
      {"@a/**", "@a/@b", false, false, false},
      {"**/@a", "x/@a", true, true, false},
      {"@a$*", "@ab", false, false, false},
  };
  return cases;
}

TEST(KeyExprRelations, IntersectionAndInclusionTable) {
  for (const auto& c : relation_cases()) {
    // Every expression in the table must itself be canonical, otherwise the relation results would
    // not be meaningful.
    ASSERT_FALSE(ke::check_canon(c.a).has_value()) << c.a;
    ASSERT_FALSE(ke::check_canon(c.b).has_value()) << c.b;
    EXPECT_EQ(ke::intersects(c.a, c.b), c.intersects) << c.a << " ^ " << c.b;
    // Intersection is checked in both argument orders against one expected flag, which enforces
    // symmetry.
    EXPECT_EQ(ke::intersects(c.b, c.a), c.intersects) << c.b << " ^ " << c.a;
    EXPECT_EQ(ke::includes(c.a, c.b), c.a_includes_b) << c.a << " >= " << c.b;
    EXPECT_EQ(ke::includes(c.b, c.a), c.b_includes_a) << c.b << " >= " << c.a;
  }
}

// Oracle: does a concrete key (no wildcards) belong to an expression?
bool chunk_matches(const std::string& pattern, const std::string& chunk) {
  // When either side is a verbatim chunk, only exact text equality matches. So `*` and `$*` never
  // match a verbatim chunk.
  if (ke::is_verbatim_chunk(chunk) || ke::is_verbatim_chunk(pattern)) return pattern == chunk;
  if (pattern == "*") return true;
  // Simple backtracking: "$*" matches any run.
  std::function<bool(std::size_t, std::size_t)> go = [&](std::size_t i, std::size_t j) -> bool {
    // Reaching the end of the pattern succeeds only if the chunk is also used up.
    if (i == pattern.size()) return j == chunk.size();
    // At a `$*`, every split point k from j to the end is tried, including k == j for the empty
    // run. For example, "a$*c" against "abd" matches 'a', then tries k = 1, 2 and 3, but 'c' never
    // equals the remaining chunk, so the result is false.
    if (pattern.compare(i, 2, "$*") == 0) {
      for (std::size_t k = j; k <= chunk.size(); ++k) {
        if (go(i + 2, k)) return true;
      }
      return false;
    }
    return j < chunk.size() && pattern[i] == chunk[j] && go(i + 1, j + 1);
  };
  return go(0, 0);
}

// Splits on every '/' and keeps empty pieces. "a/" becomes {"a", ""}, and "" becomes {""}, because
// the final piece after the last slash is always pushed.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  for (;;) {
    const auto slash = text.find('/', pos);
    out.push_back(text.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos));
    if (slash == std::string::npos) return out;
    pos = slash + 1;
  }
}

bool key_matches(const std::vector<std::string>& pattern, std::size_t i, const std::vector<std::string>& key,
                 std::size_t j) {
  if (i == pattern.size()) return j == key.size();
  if (pattern[i] == "**") {
    if (key_matches(pattern, i + 1, key, j)) return true;
    return j < key.size() && !ke::is_verbatim_chunk(key[j]) && key_matches(pattern, i, key, j + 1);
  }
  return j < key.size() && chunk_matches(pattern[i], key[j]) && key_matches(pattern, i + 1, key, j + 1);
}

// Every concrete key of up to four chunks over a small alphabet.
std::vector<std::vector<std::string>> sample_keys() {
  // Sixteen chunks, six of them single letters, plus verbatim ones starting with '@'.
  const std::vector<std::string> chunks = {"a",   "b",    "c",   "z",   "x",   "y",  "ab", "ba",
                                           "bab", "abab", "abd", "foo", "bar", "@a", "@b", "@ab"};
  std::vector<std::vector<std::string>> keys;
  // Starts from one empty prefix. Every extension of every frontier prefix is recorded as a key.
  std::vector<std::vector<std::string>> frontier = {{}};
  for (int depth = 0; depth < 4; ++depth) {
    std::vector<std::vector<std::string>> next;
    for (const auto& prefix : frontier) {
      for (const auto& chunk : chunks) {
        auto key = prefix;
        key.push_back(chunk);
        keys.push_back(key);
        // Only the first two levels extend with every chunk. Deeper levels extend only with
        // single-letter chunks, which gives 16 + 256 + 4096 + 1536×16 = 28944 keys.
        if (depth < 2 || chunk.size() == 1) next.push_back(std::move(key));
      }
    }
    frontier = std::move(next);
  }
  return keys;
}

// Cross-check against brute force: a common sample key proves intersection,
// and inclusion must hold on every sample key.
TEST(KeyExprRelations, AgreeWithBruteForceOverSampleKeys) {
  const auto keys = sample_keys();
  std::vector<std::string> expressions;
  for (const auto& c : relation_cases()) {
    expressions.push_back(c.a);
    expressions.push_back(c.b);
  }
  // Which sample keys each expression holds, computed once.
  std::vector<std::vector<bool>> members;
  for (const auto& e : expressions) {
    const auto pattern = split(e);
    std::vector<bool> in(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) in[k] = key_matches(pattern, 0, keys[k], 0);
    members.push_back(std::move(in));
  }
  for (std::size_t x = 0; x < expressions.size(); ++x) {
    for (std::size_t y = 0; y < expressions.size(); ++y) {
      const auto& a = expressions[x];
      const auto& b = expressions[y];
      bool common = false;
      bool b_within_a = true;
      for (std::size_t k = 0; k < keys.size(); ++k) {
        // `common` becomes true as soon as one key is in both sets. `b_within_a` drops to false as
        // soon as one key of b lies outside a.
        common = common || (members[x][k] && members[y][k]);
        if (members[y][k] && !members[x][k]) b_within_a = false;
      }
      // Only the sound direction is checked. A finite sample can prove an intersection, but
      // sharing no sample key does not prove disjointness.
      if (common) {
        EXPECT_TRUE(ke::intersects(a, b)) << a << " ^ " << b;
      }
      // Likewise, a reported inclusion must hold on every sample key and imply intersection. A
      // sample subset alone is not taken as proof of inclusion.
      if (ke::includes(a, b)) {
        EXPECT_TRUE(b_within_a) << a << " >= " << b;
        EXPECT_TRUE(ke::intersects(a, b)) << a << " >= " << b;
      }
    }
  }
}

// Both sides carry 5000 chunks. b logically covers a, yet the test expects both calls to return
// false at this size.
TEST(KeyExprRelations, HugeExpressionsOnBothSidesAreNotCompared) {
  std::string a;
  for (int i = 0; i < 5000; ++i) a += "a/";
  const std::string b = a + "**";
  a += "*";
  EXPECT_FALSE(ke::intersects(a, b));
  EXPECT_FALSE(ke::includes(b, a));
  // One small side is always compared.
  EXPECT_TRUE(ke::intersects("**", a));
  EXPECT_TRUE(ke::includes("a/**", a));
}

TEST(KeyExprApi, CanonizesByDefaultAndRefusesWithTheBindingsMessage) {
  const zenoh::KeyExpr canonized("a/**/*");
  EXPECT_EQ(canonized.as_string_view(), "a/*/**");

  // Each text has a defect that canonization cannot fix: empty, an empty chunk, a forbidden
  // character, a star inside a chunk, or an unbound dollar.
  const std::vector<const char*> refused = {"", "a//b", "/a", "a/", "a#b", "x?y", "a*b", "$"};
  for (const char* text : refused) {
    try {
      zenoh::KeyExpr k(text);
      ADD_FAILURE() << "accepted \"" << text << '"';
    } catch (const zenoh::ZException& e) {
      // The exception text is compared in full, including its exact spacing, and the error code
      // must be Z_EINVAL.
      EXPECT_EQ(std::string(e.what()), std::string("Failed to construct KeyExpr from: ") + text + "(Error code: -1 )");
      EXPECT_EQ(e.e, Z_EINVAL);
    }
  }

  zenoh::ZResult err = Z_OK;
  // With canonization off and an error pointer given, a non-canonical text does not throw. It sets
  // err to Z_EINVAL and leaves an empty expression.
  const zenoh::KeyExpr not_canon("a/**/*", false, &err);
  EXPECT_EQ(err, Z_EINVAL);
  EXPECT_EQ(not_canon.as_string_view(), "");
  // A successful construction resets err to Z_OK, so a stale error value does not linger.
  const zenoh::KeyExpr fine(std::string("a/b"), false, &err);
  EXPECT_EQ(err, Z_OK);
  EXPECT_EQ(fine, "a/b");
}

TEST(KeyExprApi, RelationsJoinAndMoves) {
  const zenoh::KeyExpr pattern("demo/**");
  const zenoh::KeyExpr key("demo/a/b");
  EXPECT_TRUE(pattern.includes(key));
  EXPECT_TRUE(key.intersects(pattern));
  EXPECT_FALSE(key.includes(pattern));

  EXPECT_EQ(zenoh::KeyExpr("a/**").join(zenoh::KeyExpr("*")).as_string_view(), "a/*/**");
  // concat appends the text as is. "a" + "/" leaves an empty trailing chunk, so it throws.
  EXPECT_EQ(zenoh::KeyExpr("qz/id").concat("/control/info").as_string_view(), "qz/id/control/info");
  EXPECT_THROW(zenoh::KeyExpr("a").concat("/"), zenoh::ZException);

  zenoh::KeyExpr moved_from("x/y");
  zenoh::KeyExpr target = std::move(moved_from);
  EXPECT_EQ(target, "x/y");
  // clone must compare equal to the expression it came from.
  EXPECT_EQ(target.clone(), target);
  // A moved-from or failed expression relates to nothing.
  EXPECT_FALSE(moved_from.intersects(target));  // NOLINT(bugprone-use-after-move)

  EXPECT_TRUE(zenoh::KeyExpr::is_canon("a/*/**"));
  EXPECT_FALSE(zenoh::KeyExpr::is_canon("a/**/*"));
}

}  // namespace

namespace {

// Random texts over the characters that matter: canonization never crashes,
// is idempotent, and what passes the canon check relates sanely.
TEST(KeyExprCanonize, RandomTextsStayConsistent) {
  // Same fixed-seed generator as the JSON5 fuzz test, with a different seed.
  std::uint32_t state = 987654321;
  const auto next = [&state] {
    state = state * 1664525U + 1013904223U;
    return state >> 8;
  };
  // '/' appears twice, which doubles its chance and makes multi-chunk texts and empty chunks
  // common.
  const std::string alphabet = "ab@/*$#?/";
  std::vector<std::string> canonical;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Lengths run from 0 to 11, so the empty text is also produced.
    const std::size_t length = next() % 12;
    for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[next() % alphabet.size()]);
    const std::string canon = ke::canonize(text);
    EXPECT_EQ(ke::canonize(canon), canon) << text;
    // check_canon returns no defect for canonical text, so only canonized results that passed are
    // kept for the relation checks.
    if (!ke::check_canon(canon)) canonical.push_back(canon);
    if (!ke::check_canon(text)) {
      EXPECT_EQ(canon, text) << "a canonical text is its own canon form";
    }
  }
  // Requires enough canonical samples for the pair checks below to mean something.
  ASSERT_GT(canonical.size(), 100U);
  // Compares neighbouring samples, capped at 3000 pairs. Each pair checks symmetry, reflexive
  // inclusion, and that inclusion implies intersection.
  for (std::size_t i = 0; i + 1 < canonical.size() && i < 3000; ++i) {
    const auto& a = canonical[i];
    const auto& b = canonical[i + 1];
    EXPECT_EQ(ke::intersects(a, b), ke::intersects(b, a)) << a << " ^ " << b;
    EXPECT_TRUE(ke::includes(a, a)) << a;
    if (ke::includes(a, b)) {
      EXPECT_TRUE(ke::intersects(a, b)) << a << " >= " << b;
    }
  }
}

}  // namespace
