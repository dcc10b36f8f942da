/*
 * Reads JSON5 text into a tree of Value objects by recursive descent. parse first refuses text
 * that is not well-formed UTF-8. It then runs a Parser that moves one position pos_ through the
 * text. Any error throws a Failure holding that byte position, and parse turns the position into a
 * line and column. Objects keep their members in written order and refuse duplicate keys. Depth
 * grows only at '{' and '[' and is bounded by kMaxDepth. Numbers are stored as doubles, with a
 * flag for those written without a fraction or exponent.
 */
#include "config/json5.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "config/utf8.hpp"

namespace zenoh::detail::json5 {

// Linear search that returns the first matching member. There is never more than one, because the
// parser refuses duplicate keys. The result is nullptr when the key is absent, and also for a
// value that is not an object, since its member list is empty.
const Value* Value::find(std::string_view key) const {
  for (const Member& member : object) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

Value* Value::find(std::string_view key) {
  for (Member& member : object) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

std::string_view describe(Value::Kind kind) noexcept {
  switch (kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "a boolean";
    case Value::Kind::Number: return "a number";
    case Value::Kind::String: return "a string";
    case Value::Kind::Array: return "an array";
    case Value::Kind::Object: return "an object";
  }
  // Reached only for a value outside the enum.
  return "a value";
}

namespace {

// Thrown only by Parser::fail and caught only in parse. pos is the byte offset the message refers
// to.
struct Failure {
  std::size_t pos;
  std::string what;
};

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Callers check is_hex first; any other character would be handled as an upper-case letter.
unsigned hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_start(char c) {
  // Every byte at or above 0x80 counts as an identifier byte. So non-ASCII words and keys are
  // taken whole, without checking which characters they are.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80U;
}

bool is_identifier_part(char c) { return is_identifier_start(c) || is_digit(c); }

// Unicode white space that JSON5 allows besides the ASCII blanks.
bool is_unicode_space(char32_t cp) {
  // These are the Zs space separators, the byte-order mark U+FEFF, and the line and paragraph
  // separators U+2028 and U+2029.
  return cp == 0x00A0 || cp == 0xFEFF || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
         cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Blanks and comments may stand on either side of the value. Any other text after it is an
  // error, so "1 2" fails at the "2".
  Value parse_document() {
    skip_blanks();
    Value value = parse_value(0);
    skip_blanks();
    if (pos_ != text_.size()) fail("unexpected text after the value");
    return value;
  }

 private:
  // Throwing unwinds the whole recursion at once. The message gets pos_ as it is at that moment,
  // and some callers rewind pos_ first so the message points at the start of the bad token.
  [[noreturn]] void fail(std::string what) const { throw Failure{pos_, std::move(what)}; }

  bool at_end() const { return pos_ >= text_.size(); }
  // Returns '\0' past the end, so look-ahead never reads outside the text. Because a real NUL byte
  // compares the same way, the loops also test at_end.
  char peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  void skip_blanks() {
    while (!at_end()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        ++pos_;
      } else if (c == '/' && peek(1) == '/') {
        while (!at_end() && peek() != '\n' && peek() != '\r') ++pos_;
      } else if (c == '/' && peek(1) == '*') {
        const std::size_t end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) fail("unterminated block comment");
        pos_ = end + 2;
      } else if (static_cast<unsigned char>(c) >= 0x80U) {
        // Only Unicode white space is skipped; any other non-ASCII character ends the blank run.
        // The text was validated in parse, so a zero length cannot come from the bytes here.
        const std::size_t length = utf8_sequence_length(text_, pos_);
        if (length == 0 || !is_unicode_space(utf8_decode(text_, pos_, length))) return;
        pos_ += length;
      } else {
        return;
      }
    }
  }

  // depth counts the containers already open around this value. The first '{' or '[' is read at
  // depth 0, so 64 nested containers are accepted and a 65th fails. This keeps the recursion
  // bounded.
  Value parse_value(std::size_t depth) {
    if (at_end()) fail("unexpected end of text, expected a value");
    const char c = peek();
    if (c == '{' || c == '[') {
      if (depth >= kMaxDepth) fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
      return c == '{' ? parse_object(depth + 1) : parse_array(depth + 1);
    }
    if (c == '"' || c == '\'') {
      Value value;
      value.kind = Value::Kind::String;
      value.string = parse_string();
      return value;
    }
    // A sign, a leading '.' or a digit goes to parse_number, which also reads a signed Infinity or
    // NaN.
    if (c == '+' || c == '-' || c == '.' || is_digit(c)) return parse_number();
    if (is_identifier_start(c)) {
      const std::size_t start = pos_;
      const std::string_view word = take_word();
      Value value;
      if (word == "true" || word == "false") {
        value.kind = Value::Kind::Bool;
        value.boolean = word == "true";
      } else if (word == "null") {
        value.kind = Value::Kind::Null;
      } else if (word == "Infinity" || word == "NaN") {
        // Rewinding lets parse_number read the word itself. Unsigned Infinity and NaN come this
        // way; signed ones reach parse_number through its sign branch.
        pos_ = start;
        return parse_number();
      } else {
        // Rewinding makes the error point at the start of the word, not its end.
        pos_ = start;
        fail("unexpected word '" + std::string(word) + "'");
      }
      return value;
    }
    // fail never returns, so the function needs no return after it.
    fail(std::string("unexpected character '") + c + "'");
  }

  std::string_view take_word() {
    const std::size_t start = pos_;
    while (!at_end() && is_identifier_part(peek())) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  Value parse_object(std::size_t depth) {
    Value value;
    value.kind = Value::Kind::Object;
    ++pos_;  // '{'
    skip_blanks();
    // A trailing comma is allowed, because after ',' the loop checks for '}' again. At the end of
    // the text peek gives '\0', so the loop is entered and the at_end check reports the
    // unterminated object.
    while (peek() != '}') {
      if (at_end()) fail("unterminated object");
      const std::size_t key_pos = pos_;
      std::string key = parse_key();
      skip_blanks();
      if (peek() != ':') fail("expected ':' after a key");
      ++pos_;
      skip_blanks();
      Value member = parse_value(depth);
      // Duplicates are found only after the value has been parsed. Then pos_ goes back to the key
      // so the message points at it. Because find is linear, an object with n members costs about
      // n squared key comparisons.
      if (value.find(key) != nullptr) {
        pos_ = key_pos;
        fail("duplicate key '" + key + "'");
      }
      value.object.push_back(Member{std::move(key), std::move(member)});
      skip_blanks();
      if (peek() == ',') {
        ++pos_;
        skip_blanks();
      } else if (peek() != '}') {
        fail(at_end() ? "unterminated object" : "expected ',' or '}' in an object");
      }
    }
    ++pos_;  // '}'
    return value;
  }

  std::string parse_key() {
    const char c = peek();
    if (c == '"' || c == '\'') return parse_string();
    // An unquoted key must begin like an identifier, so a key such as 1a must be quoted.
    if (is_identifier_start(c)) return std::string(take_word());
    // fail never returns, so no return follows it.
    fail("expected a key");
  }

  Value parse_array(std::size_t depth) {
    Value value;
    value.kind = Value::Kind::Array;
    ++pos_;  // '['
    skip_blanks();
    while (peek() != ']') {
      if (at_end()) fail("unterminated array");
      value.array.push_back(parse_value(depth));
      skip_blanks();
      if (peek() == ',') {
        ++pos_;
        skip_blanks();
      } else if (peek() != ']') {
        fail(at_end() ? "unterminated array" : "expected ',' or ']' in an array");
      }
    }
    ++pos_;  // ']'
    return value;
  }

  // Reads exactly count digits and fails at the first one that is not hexadecimal. For example,
  // "\x4" followed directly by the closing quote fails.
  unsigned parse_hex_digits(std::size_t count) {
    unsigned result = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (!is_hex(peek())) fail("bad hexadecimal escape");
      result = result * 16U + hex_value(peek());
      ++pos_;
    }
    return result;
  }

  std::string parse_string() {
    // A string opened with one kind of quote closes only on the same kind, so 'a"b' holds a double
    // quote.
    const char quote = peek();
    ++pos_;
    std::string out;
    for (;;) {
      if (at_end()) fail("unterminated string");
      const char c = peek();
      if (c == quote) {
        ++pos_;
        return out;
      }
      // Only a raw LF or CR is refused. All other bytes, including raw U+2028 and U+2029, are
      // copied unchanged.
      if (c == '\n' || c == '\r') fail("line break inside a string");
      if (c != '\\') {
        out.push_back(c);
        ++pos_;
        continue;
      }
      ++pos_;  // backslash
      if (at_end()) fail("unterminated string");
      const char e = peek();
      ++pos_;
      switch (e) {
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'v': out.push_back('\v'); break;
        case '0':
          // A \0 escape is accepted only when no digit follows it, so "\01" is refused.
          if (is_digit(peek())) fail("octal escapes are not allowed");
          out.push_back('\0');
          break;
        // \x gives a code point below 0x100, which is stored as UTF-8. For example, "\xe9" becomes
        // the two bytes C3 A9.
        case 'x': utf8_append(out, parse_hex_digits(2)); break;
        case 'u': append_unicode_escape(out); break;
        // A backslash before a line break removes both. For CR LF the LF is skipped as well.
        case '\n': break;  // line continuation
        case '\r':
          if (peek() == '\n') ++pos_;
          break;
        default:
          if (is_digit(e)) fail("digits cannot be escaped");
          if (static_cast<unsigned char>(e) >= 0x80U) {
            // An escaped U+2028 / U+2029 continues the line; other characters stand for themselves.
            const std::size_t start = pos_ - 1;
            const std::size_t length = utf8_sequence_length(text_, start);
            const char32_t cp = utf8_decode(text_, start, length);
            if (cp != 0x2028 && cp != 0x2029) out.append(text_.substr(start, length));
            pos_ = start + length;
          } else {
            out.push_back(e);
          }
      }
    }
  }

  void append_unicode_escape(std::string& out) {
    char32_t cp = parse_hex_digits(4);
    if (cp >= 0xDC00 && cp <= 0xDFFF) fail("unpaired surrogate escape");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (peek() != '\\' || peek(1) != 'u') fail("unpaired surrogate escape");
      pos_ += 2;
      const char32_t low = parse_hex_digits(4);
      if (low < 0xDC00 || low > 0xDFFF) fail("unpaired surrogate escape");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    utf8_append(out, cp);
  }

  Value parse_number() {
    Value value;
    value.kind = Value::Kind::Number;
    bool negative = false;
    if (peek() == '+' || peek() == '-') {
      negative = peek() == '-';
      ++pos_;
    }
    // After a sign, only the words Infinity and NaN are accepted. The sign is dropped for NaN, so
    // "-NaN" gives a NaN.
    if (is_identifier_start(peek())) {
      const std::string_view word = take_word();
      if (word == "Infinity") {
        value.number = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
      } else if (word == "NaN") {
        value.number = std::numeric_limits<double>::quiet_NaN();
      } else {
        fail("bad number");
      }
      return value;
    }
    // Hex digits build up in a double, so very long hex numbers lose precision instead of wrapping
    // around; "0x10" gives 16. Hex numbers are always marked integral.
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
      pos_ += 2;
      if (!is_hex(peek())) fail("bad hexadecimal number");
      double magnitude = 0.0;
      while (is_hex(peek())) {
        magnitude = magnitude * 16.0 + hex_value(peek());
        ++pos_;
      }
      value.integral = true;
      value.number = negative ? -magnitude : magnitude;
      return end_of_number(std::move(value));
    }
    const std::size_t start = pos_;
    bool integral = true;
    std::size_t int_digits = 0;
    while (is_digit(peek())) {
      ++pos_;
      ++int_digits;
    }
    // "0" and "0.5" pass, while "012" is refused.
    if (int_digits > 1 && text_[start] == '0') fail("leading zeros are not allowed");
    std::size_t frac_digits = 0;
    if (peek() == '.') {
      integral = false;
      ++pos_;
      while (is_digit(peek())) {
        ++pos_;
        ++frac_digits;
      }
    }
    // ".5" and "5." are accepted, but a lone "." or a sign with no digits is refused.
    if (int_digits == 0 && frac_digits == 0) fail("bad number");
    if (peek() == 'e' || peek() == 'E') {
      integral = false;
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!is_digit(peek())) fail("bad exponent");
      while (is_digit(peek())) ++pos_;
    }
    // from_chars wants no leading '.', so parse from a normalised copy.
    std::string digits = "0";
    // Putting "0" in front turns ".5" into "0.5", and "12" into "012", which from_chars reads as
    // 12. The sign was consumed before start, so the copy never holds a sign.
    digits.append(text_.substr(start, pos_ - start));
    double magnitude = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // A magnitude too large for a double, such as 1e400, becomes infinity instead of an error.
    if (result.ec == std::errc::result_out_of_range) {
      magnitude = std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc{}) {
      fail("bad number");
    }
    value.integral = integral;
    value.number = negative ? -magnitude : magnitude;
    return end_of_number(std::move(value));
  }

  Value end_of_number(Value value) {
    // Refuses a number that runs straight into letters or digits, such as "12abc" or "0x1g".
    if (is_identifier_part(peek())) fail("bad number");
    return value;
  }

  // Only a view is held, so the text must outlive the Parser; inside parse it does.
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::string locate(std::string_view text, std::size_t pos) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

ParseResult parse(std::string_view text) {
  ParseResult result;
  // Checking the whole text up front lets the parser decode multi-byte characters without finding
  // bad sequences partway through.
  if (!is_valid_utf8(text)) {
    result.error = "text is not valid UTF-8";
    return result;
  }
  try {
    result.value = Parser(text).parse_document();
  } catch (const Failure& failure) {
    result.error = locate(text, failure.pos) + ": " + failure.what;
  }
  return result;
}

}  // namespace zenoh::detail::json5
