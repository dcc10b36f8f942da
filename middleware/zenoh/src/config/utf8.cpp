/*
 * Checks and converts UTF-8 as RFC 3629 defines it. utf8_sequence_length does the checking: it
 * sorts the lead byte, narrows the range the second byte may take, and checks the remaining
 * continuation bytes. is_valid_utf8 walks a text with it, and utf8_decode expects a length it has
 * returned. utf8_append goes the other way and writes one to four bytes for each code point.
 */
#include "config/utf8.hpp"

namespace zenoh::detail {

namespace {
bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }
}  // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) noexcept {
  if (pos >= text.size()) return 0;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = at(0);
  // Bytes below 0x80 are ASCII and stand alone.
  if (lead < 0x80U) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80U;   // bounds of the second byte exclude overlongs,
  unsigned char high = 0xBFU;  // surrogates and values above U+10FFFF
  // C0 and C1 could only begin overlong two-byte forms. They fall to the final else, as do F5..FF
  // and stray continuation bytes.
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    // After E0 the second byte must be at least A0, which refuses overlong forms. After ED it must
    // be at most 9F, which refuses the surrogates D800..DFFF.
    if (lead == 0xE0U) low = 0xA0U;
    if (lead == 0xEDU) high = 0x9FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    // After F0 the second byte must be at least 90, which refuses overlong forms. After F4 it must
    // be at most 8F, which caps the value at U+10FFFF.
    if (lead == 0xF0U) low = 0x90U;
    if (lead == 0xF4U) high = 0x8FU;
  } else {
    return 0;
  }
  // The remaining length is checked before any further byte is read, so a sequence cut off at the
  // end gives 0 instead of reading past the text.
  if (text.size() - pos < length) return 0;
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(at(i))) return 0;
  }
  return length;
}

char32_t utf8_decode(std::string_view text, std::size_t pos, std::size_t length) noexcept {
  // Nothing is checked here. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, and a length of 0
  // gives 0.
  const auto at = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[pos + i])); };
  switch (length) {
    case 1: return at(0);
    case 2: return ((at(0) & 0x1FU) << 6) | (at(1) & 0x3FU);
    case 3: return ((at(0) & 0x0FU) << 12) | ((at(1) & 0x3FU) << 6) | (at(2) & 0x3FU);
    case 4: return ((at(0) & 0x07U) << 18) | ((at(1) & 0x3FU) << 12) | ((at(2) & 0x3FU) << 6) | (at(3) & 0x3FU);
    default: return 0;
  }
}

bool is_valid_utf8(std::string_view text) noexcept {
  std::size_t pos = 0;
  // An empty text has no sequences and so counts as valid.
  while (pos < text.size()) {
    const std::size_t length = utf8_sequence_length(text, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

void utf8_append(std::string& out, char32_t cp) {
  if (cp < 0x80U) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800U) {
    out.push_back(static_cast<char>(0xC0U | (cp >> 6)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  } else if (cp < 0x10000U) {
    out.push_back(static_cast<char>(0xE0U | (cp >> 12)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 6) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  } else {
    out.push_back(static_cast<char>(0xF0U | (cp >> 18)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 12) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 6) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  }
}

}  // namespace zenoh::detail
