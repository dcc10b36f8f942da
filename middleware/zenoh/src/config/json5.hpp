#pragma once
// A JSON5 reader for configuration text: comments, unquoted keys, single
// quoted strings, trailing commas, hexadecimal numbers, Infinity and NaN.
// Nesting is bounded so that hostile input cannot exhaust the stack.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zenoh::detail::json5 {

inline constexpr std::size_t kMaxDepth = 64;

struct Member;

struct Value {
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0.0;
  bool integral = false;  // written without fraction or exponent (or in hex)
  std::string string;
  std::vector<Value> array;
  std::vector<Member> object;  // in written order, keys unique

  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
};

struct Member {
  std::string key;
  Value value;
};

// Name of a kind for error texts: "null", "a boolean", "a number", ...
std::string_view describe(Value::Kind kind) noexcept;

struct ParseResult {
  std::optional<Value> value;
  std::string error;  // "line 3, column 7: <what>" when value is empty
};

// Parses one JSON5 value filling the whole text (comments and blanks around it allowed).
ParseResult parse(std::string_view text);

}  // namespace zenoh::detail::json5
