#pragma once
// UTF-8 well-formedness (RFC 3629: no overlong forms, no surrogates, at most U+10FFFF).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zenoh::detail {

// Length of the well-formed sequence starting at text[pos], or 0 when the
// bytes there are not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) noexcept;

// Code point of the well-formed sequence of `length` bytes at text[pos].
char32_t utf8_decode(std::string_view text, std::size_t pos, std::size_t length) noexcept;

bool is_valid_utf8(std::string_view text) noexcept;

// Appends the UTF-8 form of a scalar value (not a surrogate, at most U+10FFFF).
void utf8_append(std::string& out, char32_t code_point);

}  // namespace zenoh::detail
