/*
 * Turns an argv vector into ParsedArguments by walking it once with a cursor that flips between
 * outside and inside `--ros-args ... --` scopes. Outside a scope a token is tried as a deprecated
 * bare remap rule, else kept as a non-ROS argument; inside, known flags consume the following
 * token as their value. A malformed or missing value stops parsing at once with an internal
 * exception, which parse_or_throw turns into an rcl error carrying the caller's prefix. The public
 * entry points differ only in that prefix, an optional error log, and whether unknown ROS
 * arguments are then rejected.
 */
#include "arguments.hpp"

#include <fstream>
#include <string>
#include <utility>

#include "console_log.hpp"
#include "errors.hpp"
#include "lexer.hpp"
#include "rule_parser.hpp"

#include "rclcpp/exceptions/exceptions.hpp"

namespace qz_rcl
{

namespace
{

// Reported as the source file of every parse error and of the deprecation warning; the numbers
// handed to fail are the reported line that goes with it.
constexpr const char * kArgumentsFile = "./src/rcl/arguments.c";

// Internal exception that carries the error state out of the nested flag handlers; only
// ArgumentParser throws it and parse_or_throw catches it, so it never leaves this file.
struct ParseFailure
{
  RclErrorState error;
};

// Every parse failure gets the same return code, RCL_RET_INVALID_ROS_ARGS; only the message and
// reported line differ.
[[noreturn]] void fail(std::string message, std::size_t line)
{
  throw ParseFailure{
    {rclcpp::exceptions::RCL_RET_INVALID_ROS_ARGS, std::move(message), {kArgumentsFile, line}}};
}

// "--enable-<suffix>" / "--disable-<suffix>".
bool parse_switch(const std::string & arg, const char * suffix, bool & enabled)
{
  // With suffix "stdout-logs", "--disable-stdout-logs" sets enabled to false and returns true; any
  // other token leaves enabled untouched and returns false so the caller can try the next switch.
  if (arg == std::string("--enable-") + suffix) {
    enabled = true;
    return true;
  }
  if (arg == std::string("--disable-") + suffix) {
    enabled = false;
    return true;
  }
  return false;
}

// Only checks that the file opens; its YAML is not read here. On failure the error slot holds the
// message, so fail_with_value appends it to the thrown text.
bool params_file_readable(const std::string & path, ErrorSlot & errors)
{
  std::ifstream file(path);
  if (!file.is_open()) {
    errors.set("Error opening YAML file", "./src/parser.c", 271);
    return false;
  }
  return true;
}

// Single-use parser: it holds a reference to the caller's vector and a cursor i_ that flag
// handlers advance to consume their value token.
class ArgumentParser
{
public:
  explicit ArgumentParser(const std::vector<std::string> & args) : args_(args) {}

  ParsedArguments parse()
  {
    bool in_ros_scope = false;
    // Trace of ["prog", "--ros-args", "-r", "a:=b", "--", "x"]: "prog" is tried as a remap and
    // kept as non-ROS, "-r" consumes "a:=b" as a remap rule, "--" closes the scope, "x" is non-ROS
    // again.
    for (i_ = 0; i_ < args_.size(); ++i_) {
      const std::string & arg = args_[i_];
      if (!in_ros_scope) {
        if (arg == "--ros-args") {
          in_ros_scope = true;
        } else {
          parse_outside_scope(arg);
        }
        continue;
      }
      // A repeated "--ros-args" inside an open scope is simply skipped, while a "--" outside any
      // scope goes through parse_outside_scope like any other token.
      if (arg == "--ros-args") {
        continue;
      }
      if (arg == "--") {
        in_ros_scope = false;
        continue;
      }
      parse_inside_scope(arg);
    }
    // Moves the result out, leaving the parser empty, so parse is only meaningful once per
    // instance.
    return std::move(result_);
  }

private:
  // The flag's value is the next argument, whatever it is.
  bool has_value() const
  {
    return i_ + 1 < args_.size();
  }
  // Only reached after has_value() returned true; fail_with_value relies on the same guarantee.
  const std::string & value() const
  {
    return args_[i_ + 1];
  }

  // Produces e.g. "Couldn't parse remap rule: '-r bad'. Error: ..." with the rule parser's own
  // message from the error slot at the end.
  [[noreturn]] void fail_with_value(const char * what, std::size_t line)
  {
    fail(
      std::string("Couldn't parse ") + what + ": '" + args_[i_] + " " + value() +
        "'. Error: " + errors_.formatted(),
      line);
  }

  void parse_outside_scope(const std::string & arg)
  {
    // A bare remap rule still counts (deprecated form), with a warning.
    RemapRule rule;
    // The error slot is reset whether or not the rule parses, so a failed attempt on an ordinary
    // argument leaves no text behind for a later failure message.
    if (parse_remap_rule(arg, errors_, rule) == kRetOk) {
      const LogRecordLocation location{"", kArgumentsFile, 0};
      log_message(
        &location, LogSeverity::Warn, "rcl",
        "Found remap rule '" + arg + "'. This syntax is deprecated. Use '--ros-args --remap " +
          arg + "' instead.");
      result_.remap_rules.push_back(std::move(rule));
      errors_.reset();
      return;
    }
    errors_.reset();
    result_.non_ros_args.push_back(arg);
  }

  void parse_inside_scope(const std::string & arg)
  {
    // Cleared first so that formatted() in a failure message shows only what this flag's value
    // produced.
    errors_.reset();
    if (arg == "--param" || arg == "-p") {
      if (!has_value()) {
        fail("Couldn't parse trailing " + arg + " flag. No parameter override rule found.", 356);
      }
      ParameterOverride parameter;
      if (parse_parameter_rule(value(), errors_, parameter) != kRetOk) {
        fail_with_value("parameter override rule", 352);
      }
      result_.parameter_overrides.push_back(std::move(parameter));
      // Skips the consumed value; the loop's own increment then moves past it.
      ++i_;
      return;
    }
    if (arg == "--remap" || arg == "-r") {
      if (!has_value()) {
        fail("Couldn't parse trailing " + arg + " flag. No remap rule found.", 384);
      }
      RemapRule rule;
      if (parse_remap_rule(value(), errors_, rule) != kRetOk) {
        fail_with_value("remap rule", 380);
      }
      result_.remap_rules.push_back(std::move(rule));
      ++i_;
      return;
    }
    if (arg == "--params-file") {
      if (!has_value()) {
        fail("Couldn't parse trailing " + arg + " flag. No file path provided.", 419);
      }
      if (!params_file_readable(value(), errors_)) {
        fail_with_value("params file", 415);
      }
      // The path is stored exactly as given, and only after the open check passed.
      result_.params_files.push_back(value());
      ++i_;
      return;
    }
    if (arg == "--log-level") {
      if (!has_value()) {
        fail("Couldn't parse trailing log level flag: '" + arg + "'. No log level provided.", 445);
      }
      // The log-level rule parser writes its setting straight into result_, so no value is pushed
      // here.
      if (parse_log_level_rule(value(), errors_, result_) != kRetOk) {
        fail_with_value("log level", 441);
      }
      ++i_;
      return;
    }
    // Short-circuit chain: at most one flag matches. "--enclave" and "-e" share one target, so
    // whichever appears later wins.
    if (
      take_string_value(
        arg, "--log-file-name", "No string prefix provided.", 480, result_.log_file_name_prefix) ||
      take_string_value(
        arg, "--log-config-file", "No file path provided.", 515, result_.log_config_file) ||
      take_string_value(arg, "--enclave", "No enclave path provided.", 550, result_.enclave) ||
      take_string_value(arg, "-e", "No enclave path provided.", 550, result_.enclave)) {
      return;
    }
    // These switches take no value, so the cursor is not advanced.
    if (
      parse_switch(arg, "stdout-logs", result_.log_stdout_enabled) ||
      parse_switch(arg, "rosout-logs", result_.log_rosout_enabled) ||
      parse_switch(arg, "external-lib-logs", result_.log_external_lib_enabled)) {
      return;
    }
    // Unknown tokens are collected, not rejected; whether that is an error is left to
    // check_unknown_ros_args. A token after an unknown flag lands here as a separate entry.
    result_.unparsed_ros_args.push_back(arg);
  }

  // Flags whose value is kept as given; the last occurrence wins.
  bool take_string_value(
    const std::string & arg, const char * flag, const char * missing, std::size_t line,
    std::optional<std::string> & target)
  {
    if (arg != flag) {
      return false;
    }
    if (!has_value()) {
      fail("Couldn't parse trailing " + arg + " flag. " + missing, line);
    }
    target = value();
    ++i_;
    return true;
  }

  // A reference, not a copy: the vector must outlive the parser, which parse_or_throw ensures by
  // using a temporary within the call.
  const std::vector<std::string> & args_;
  std::size_t i_ = 0;
  ErrorSlot errors_;
  ParsedArguments result_;
};

}  // namespace

namespace
{

// Runs on_failure before converting the error, so a logged message appears ahead of the thrown
// exception.
template <typename OnFailure>
ParsedArguments parse_or_throw(
  const std::vector<std::string> & args, const std::string & prefix, OnFailure on_failure)
{
  try {
    return ArgumentParser(args).parse();
  } catch (const ParseFailure & failure) {
    on_failure();
    throw_rcl_error(failure.error, prefix);
  }
}

}  // namespace

// Logs the failure against init.c, then throws with prefix "failed to initialize rcl".
ParsedArguments parse_global_arguments(const std::vector<std::string> & args)
{
  return parse_or_throw(args, "failed to initialize rcl", [] {
    const LogRecordLocation location{"", "./src/rcl/init.c", 0};
    log_message(&location, LogSeverity::Error, "rcl", "Failed to parse global arguments");
  });
}

// An empty prefix leaves the error message as the parser wrote it.
ParsedArguments parse_arguments(const std::vector<std::string> & args)
{
  return parse_or_throw(args, "", [] {});
}

ParsedArguments parse_arguments_or_throw(
  const std::vector<std::string> & args, const std::string & prefix)
{
  return parse_or_throw(args, prefix, [] {});
}

ParsedArguments parse_node_arguments(const std::vector<std::string> & args)
{
  // Malformed flag values are reported first; only a fully parsed list goes on to the
  // unknown-argument check.
  ParsedArguments parsed = parse_arguments_or_throw(args, "failed to parse arguments");
  check_unknown_ros_args(parsed);
  return parsed;
}

void check_unknown_ros_args(const ParsedArguments & arguments)
{
  if (!arguments.unparsed_ros_args.empty()) {
    // Copied because the arguments are const and the exception takes its list by value.
    std::vector<std::string> unknown = arguments.unparsed_ros_args;
    throw rclcpp::exceptions::UnknownROSArgsError(std::move(unknown));
  }
}

}  // namespace qz_rcl
