// Bytes as hex text and back.
#pragma once

#include <string>
#include <string_view>

namespace qz_test_support {

struct HexStyle {
  bool upper_case = true;
  bool spaced = true;  // a blank between pairs
};

// "0A 00 12" for the three bytes (by default).
std::string to_hex(std::string_view bytes, HexStyle style = {});

// The bytes of hex text; whitespace between digits is ignored. Throws
// std::invalid_argument on any other character or an odd number of digits.
std::string from_hex(std::string_view text);

}  // namespace qz_test_support
