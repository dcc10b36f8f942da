// The ROS command-line arguments: what `--ros-args ... --` scopes hold once
// parsed, for the global context (rclcpp::init) and for a node's own
// arguments (NodeOptions::arguments).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "log_severity.hpp"

namespace qz_rcl
{

enum class RemapKind
{
  TopicOrService,  // plain "from:=to": applies to both
  Topic,           // "rostopic://from:=to"
  Service,         // "rosservice://from:=to"
  NodeName,        // "__node:=name" (also the legacy "__name")
  Namespace,       // "__ns:=/absolute"
};

struct RemapRule
{
  RemapKind kind = RemapKind::TopicOrService;
  std::string node_name;    // "node:from:=to" restricts the rule; empty = every node
  std::string match;        // as written (may be relative, may hold '~' or substitutions)
  std::string replacement;  // as written
};

struct LoggerLevel
{
  std::string logger_name;
  LogSeverity level = LogSeverity::Unset;
};

struct ParameterOverride
{
  std::string node_name;  // empty = every node ("node:name:=value" restricts)
  std::string name;
  std::string value;  // YAML value text as given
};

struct ParsedArguments
{
  std::vector<RemapRule> remap_rules;  // argv order: the first match wins
  std::optional<LogSeverity> default_log_level;
  std::vector<LoggerLevel> logger_levels;  // last occurrence per logger wins
  std::vector<ParameterOverride> parameter_overrides;
  std::vector<std::string> params_files;
  std::optional<std::string> enclave;
  std::optional<std::string> log_file_name_prefix;
  std::optional<std::string> log_config_file;
  bool log_stdout_enabled = true;
  bool log_rosout_enabled = true;
  bool log_external_lib_enabled = true;

  std::vector<std::string> unparsed_ros_args;  // unknown tokens inside a scope
  std::vector<std::string> non_ros_args;       // outside every scope; argv[0] first
};

// Parses argv the way rcl does. A recognised flag with a missing or malformed
// value fails at once with RCLInvalidROSArgsError (no prefix); unknown ROS
// tokens are only collected.
ParsedArguments parse_arguments(const std::vector<std::string> & args);

// For rclcpp::init: logs "Failed to parse global arguments" on failure and
// throws with prefix "failed to initialize rcl".
ParsedArguments parse_global_arguments(const std::vector<std::string> & args);

// Throws RCLInvalidROSArgsError with `prefix` for a malformed flag value;
// unknown ROS arguments are left in unparsed_ros_args.
ParsedArguments parse_arguments_or_throw(
  const std::vector<std::string> & args, const std::string & prefix);

// For NodeOptions::arguments: throws RCLInvalidROSArgsError with prefix
// "failed to parse arguments", then UnknownROSArgsError for unknown ROS args.
ParsedArguments parse_node_arguments(const std::vector<std::string> & args);

// Throws rclcpp::exceptions::UnknownROSArgsError when any were found.
void check_unknown_ros_args(const ParsedArguments & arguments);

}  // namespace qz_rcl
