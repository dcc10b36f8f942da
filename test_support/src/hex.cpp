/*
 * Turns each byte into two digits from a 16-character table, high nibble first. The reverse pairs
 * digits while skipping whitespace, so a blank may even fall inside a pair.
 */
#include "qz_test_support/hex.hpp"

#include <cctype>
#include <stdexcept>

namespace qz_test_support {

namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string to_hex(std::string_view bytes, HexStyle style) {
  const char* digits = style.upper_case ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 3);
  // Iterating as unsigned char keeps bytes above 0x7F from being shifted as negative values; 0xFF
  // gives digits[15] twice, "FF".
  for (const unsigned char byte : bytes) {
    if (style.spaced && !text.empty()) text += ' ';
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
  }
  return text;
}

std::string from_hex(std::string_view text) {
  std::string bytes;
  int high = -1;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    const int value = digit_value(c);
    if (value < 0) throw std::invalid_argument("not a hex digit: '" + std::string(1, c) + "'");
    if (high < 0) {
      high = value;
    } else {
      bytes += static_cast<char>(high * 16 + value);
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return bytes;
}

}  // namespace qz_test_support
