// Parsers for the value of one ROS argument flag: a remap rule ("-r"), a
// parameter override ("-p") and a log level ("--log-level"). Each returns
// kRetOk or an rcl-style code with the reason left in `errors`.
#pragma once

#include <string_view>

#include "arguments.hpp"
#include "lexer.hpp"

namespace qz_rcl
{

rcl_ret_t parse_remap_rule(std::string_view text, ErrorSlot & errors, RemapRule & rule);

rcl_ret_t parse_parameter_rule(
  std::string_view text, ErrorSlot & errors, ParameterOverride & parameter);

// Sets the default level or adds/replaces one logger's level in `arguments`.
rcl_ret_t parse_log_level_rule(
  std::string_view text, ErrorSlot & errors, ParsedArguments & arguments);

}  // namespace qz_rcl
