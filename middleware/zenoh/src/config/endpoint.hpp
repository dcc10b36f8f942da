#pragma once
// Parsing of "tcp/<host>:<port>" endpoint texts.

#include <optional>
#include <string>
#include <string_view>

#include "config/config_model.hpp"

namespace zenoh::detail {

// The endpoint, or nullopt with `error` saying what is wrong with the text.
std::optional<Endpoint> parse_endpoint(std::string_view text, std::string& error);

}  // namespace zenoh::detail
