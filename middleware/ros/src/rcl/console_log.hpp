// The process's console log sink: severity thresholds per logger (set by
// --log-level and Logger::set_level), the console format with its
// environment variables, one write per record, safe from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "arguments.hpp"
#include "log_severity.hpp"

namespace qz_rcl
{

struct LogRecordLocation
{
  const char * function_name;
  const char * file_name;
  std::size_t line_number;
};

// Thresholds. The effective level of "a.b.c" is the first set one of
// "a.b.c", "a.b", "a", else the default (Info unless changed).
void set_default_log_level(LogSeverity level);
LogSeverity default_log_level();
void set_logger_level(std::string_view logger_name, LogSeverity level);
LogSeverity logger_effective_level(std::string_view logger_name);
bool logger_is_enabled_for(std::string_view logger_name, LogSeverity severity);

// Applies --log-level settings and --disable-stdout-logs of parsed arguments.
void apply_log_arguments(const ParsedArguments & arguments);

// When the last context that configured logging shuts down, records reach
// the console again whatever --disable-stdout-logs said.
void restore_console_output();

// Writes one record if `severity` passes the logger's threshold.
void log_message(
  const LogRecordLocation * location, LogSeverity severity, std::string_view logger_name,
  std::string_view message);

// Formats one console line (without colour and without the final '\n') from
// the output format, e.g. "[INFO] [1797395793.894427790] [my.node]: hello".
std::string format_log_line(
  std::string_view output_format, const LogRecordLocation * location, LogSeverity severity,
  std::string_view logger_name, std::string_view message,
  std::chrono::system_clock::time_point time);

// Re-reads RCUTILS_CONSOLE_OUTPUT_FORMAT, RCUTILS_COLORIZED_OUTPUT,
// RCUTILS_LOGGING_USE_STDOUT and RCUTILS_LOGGING_BUFFERED_STREAM (done
// automatically before the first record).
void configure_console_from_environment();

}  // namespace qz_rcl
