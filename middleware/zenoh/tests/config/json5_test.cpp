/*
 * Tests the JSON5 parser through its result pair: an optional value and an error string. They
 * cover the JSON5 extensions, plain JSON, top-level scalars, and exact error text for ill-formed
 * input, including the line-and-column prefix. They also check the nesting limit at kMaxDepth and
 * one level past it. A seeded fuzz loop checks that every mutated input ends in exactly one of a
 * value or a non-empty error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/json5.hpp"

namespace json5 = zenoh::detail::json5;
using Kind = json5::Value::Kind;

namespace {

// Records a non-fatal failure that shows the input and the parser's error when no value comes
// back. It then returns a default-constructed Value, so the calling test keeps running instead of
// stopping at the first bad parse.
json5::Value parse_ok(const std::string& text) {
  auto result = json5::parse(text);
  EXPECT_TRUE(result.value.has_value()) << text << " -> " << result.error;
  return result.value ? *result.value : json5::Value{};
}

// One document exercises comments, unquoted and `$` keys, single quotes, hex numbers, explicit
// plus signs, leading and trailing decimal points, Infinity and NaN, trailing commas, escapes and
// line continuation.
TEST(Json5, ReadsTheJson5Extensions) {
  const auto v = parse_ok(R"(
    // line comment
    {
      unquoted: 'single "quoted"',
      $dollar_key: /* block */ 0x1F,
      'quoted key': [1, +2, -.5, 5., 1e3, Infinity, -Infinity, NaN, ],
      nested: {a: {b: {c: null}}, },
      flags: [true, false],
      "esc": "tab\tnl\nq\'\x41\u00e9\ud83d\ude00\0end",
      cont: 'line \
continued',
    }  // trailing comment
  )");
  ASSERT_EQ(v.kind, Kind::Object);
  EXPECT_EQ(v.find("unquoted")->string, "single \"quoted\"");
  // The hex literal 0x1F reads as 31 and is flagged integral, while -.5 below is not.
  EXPECT_EQ(v.find("$dollar_key")->number, 31.0);
  EXPECT_TRUE(v.find("$dollar_key")->integral);
  const auto& numbers = v.find("quoted key")->array;
  // The list has eight items, so the trailing comma after NaN adds no element.
  ASSERT_EQ(numbers.size(), 8U);
  EXPECT_EQ(numbers[1].number, 2.0);
  EXPECT_EQ(numbers[2].number, -0.5);
  EXPECT_FALSE(numbers[2].integral);
  EXPECT_EQ(numbers[3].number, 5.0);
  EXPECT_EQ(numbers[4].number, 1000.0);
  EXPECT_TRUE(std::isinf(numbers[5].number) && numbers[5].number > 0);
  EXPECT_TRUE(std::isinf(numbers[6].number) && numbers[6].number < 0);
  EXPECT_TRUE(std::isnan(numbers[7].number));
  EXPECT_EQ(v.find("nested")->find("a")->find("b")->find("c")->kind, Kind::Null);
  EXPECT_TRUE(v.find("flags")->array[0].boolean);
  // The explicit length 20 is needed because the expected text holds the NUL byte produced by
  // `\0`. The count is tab 3, \t 1, nl 2, \n 1, q 1, ' 1, A 1, two bytes for the e-acute, four for
  // the surrogate pair joined into one character, the NUL 1, and end 3.
  EXPECT_EQ(v.find("esc")->string, std::string("tab\tnl\nq'A\xc3\xa9\xf0\x9f\x98\x80\0end", 20));
  // A backslash before a line break drops both, joining the two source lines.
  EXPECT_EQ(v.find("cont")->string, "line continued");
}

TEST(Json5, PlainJsonAndScalarsAtTopLevel) {
  EXPECT_EQ(parse_ok(R"({"a":[{"b":"c"}]})").find("a")->array[0].find("b")->string, "c");
  EXPECT_EQ(parse_ok("  42 ").number, 42.0);
  EXPECT_EQ(parse_ok("'x'").string, "x");
  EXPECT_EQ(parse_ok("\xef\xbb\xbf{}\xc2\xa0").kind, Kind::Object);  // BOM and NBSP are blanks
}

// Each case lists only a fragment of the expected message, so the full error may carry more text,
// such as the location prefix.
TEST(Json5, RefusesIllFormedText) {
  struct Case {
    std::string text;
    const char* error_part;
  };
  const std::vector<Case> cases = {
      {"", "expected a value"},
      {"{", "unterminated object"},
      {"{a:1", "unterminated object"},
      {"[1 2]", "expected ',' or ']'"},
      {"[1,,2]", "unexpected character ','"},
      {"{a 1}", "expected ':'"},
      {"{a:1,a:2}", "duplicate key 'a'"},
      {"{} x", "unexpected text after the value"},
      {"/* open", "unterminated block comment"},
      {"'abc", "unterminated string"},
      {"'a\nb'", "line break inside a string"},
      {"'\\1'", "digits cannot be escaped"},
      {"'\\01'", "octal escapes"},
      {"'\\x4'", "bad hexadecimal escape"},
      {"'\\ud800'", "unpaired surrogate"},
      {"'\\udc00'", "unpaired surrogate"},
      {"012", "leading zeros"},
      {"0x", "bad hexadecimal number"},
      {"1e", "bad exponent"},
      {".", "bad number"},
      {"12abc", "bad number"},
      {"-Inf", "bad number"},
      {"undefined", "unexpected word 'undefined'"},
      {"{a:'\xff'}", "not valid UTF-8"},
      {"{-:1}", "expected a key"},
  };
  for (const auto& c : cases) {
    const auto result = json5::parse(c.text);
    EXPECT_FALSE(result.value.has_value()) << c.text;
    // A substring search, so the fragment may appear anywhere in the message.
    EXPECT_NE(result.error.find(c.error_part), std::string::npos) << c.text << " -> " << result.error;
  }
}

TEST(Json5, ErrorsCarryLineAndColumn) {
  const auto result = json5::parse("{\n  a: 1,\n  b: ?\n}");
  ASSERT_FALSE(result.value.has_value());
  // rfind with position 0 acts as a starts-with test. The `?` sits on the third line "  b: ?" at
  // column 6, counting from 1.
  EXPECT_EQ(result.error.rfind("line 3, column 6: ", 0), 0U) << result.error;
}

TEST(Json5, NestingIsBounded) {
  // Exactly kMaxDepth nested arrays must parse, and one more level must be refused with a depth
  // message.
  const std::string at_limit = std::string(json5::kMaxDepth, '[') + std::string(json5::kMaxDepth, ']');
  EXPECT_TRUE(json5::parse(at_limit).value.has_value());
  const std::string too_deep = std::string(json5::kMaxDepth + 1, '[') + std::string(json5::kMaxDepth + 1, ']');
  const auto result = json5::parse(too_deep);
  EXPECT_FALSE(result.value.has_value());
  EXPECT_NE(result.error.find("nesting deeper than"), std::string::npos);
  // Far deeper input must fail the same way, not exhaust the stack.
  EXPECT_FALSE(json5::parse(std::string(1'000'000, '[')).value.has_value());
}

}  // namespace

namespace {

// Mutated configuration texts: every outcome is a value or an error, never a crash.
TEST(Json5, SurvivesMutatedInput) {
  // The seeds are a plain JSON config, a JSON5 config with comments and odd numbers, and a string
  // full of escapes. Mutations start from each of them.
  const std::vector<std::string> seeds = {
      R"({"listen":{"endpoints":["tcp/127.0.0.1:7447"]},"scouting":{"multicast":{"enabled":false}}})",
      "{mode: 'client', /* c */ connect: {endpoints: {peer: ['tcp/[::1]:1',], }}, // x\n n: [0x1F, -.5e3, NaN]}",
      "'\\u00e9\\ud83d\\ude00\\x41\\\n'",
  };
  std::uint32_t state = 12345;
  const auto next = [&state] {
    // A linear congruential generator with a fixed seed keeps every run identical. The shift drops
    // the low bits, which repeat with short periods in such generators.
    state = state * 1664525U + 1013904223U;
    return state >> 8;
  };
  // The alphabet mixes structural characters, number and keyword letters, whitespace and high
  // bytes, so mutations hit both the grammar and the UTF-8 checks.
  const std::string alphabet = "{}[]:,'\"\\/*-+.0123456789abcdefxuInfityNa \n\t\x80\xc3\xff";
  for (const auto& seed : seeds) {
    for (int round = 0; round < 3000; ++round) {
      std::string text = seed;
      // Each mutated text gets between one and four edits.
      const int edits = 1 + static_cast<int>(next() % 4);
      // The emptiness check guards the `% text.size()` below against division by zero after
      // deletions.
      for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = next() % text.size();
        switch (next() % 3) {
          case 0: text[at] = alphabet[next() % alphabet.size()]; break;
          case 1: text.erase(at, 1 + next() % 3); break;
          default: text.insert(at, 1, alphabet[next() % alphabet.size()]);
        }
      }
      const auto result = json5::parse(text);
      // The two booleans must differ: either a value with an empty error, or no value with a
      // non-empty error.
      EXPECT_NE(result.value.has_value(), !result.error.empty()) << text;
    }
  }
}

}  // namespace
