// The console output format: escape decoding and {token} expansion, as the
// ROS console does it (unknown tokens stay literal).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "console_log.hpp"

namespace qz_rcl
{

// Decodes \a \b \n \r \t and \x1b; any other backslash pair is kept as is.
std::string decode_format_escapes(std::string_view raw_format);

// Whether "{short_file_name}" is a token in this distribution.
bool short_file_name_token_supported();

}  // namespace qz_rcl
