// Console log severities (the numeric values rclcpp::Logger::Level uses).
#pragma once

#include <optional>
#include <string_view>

namespace qz_rcl
{

enum class LogSeverity : int
{
  Unset = 0,
  Debug = 10,
  Info = 20,
  Warn = 30,
  Error = 40,
  Fatal = 50,
};

// "DEBUG", "INFO", "WARN", "ERROR", "FATAL" ("UNSET" for Unset).
std::string_view severity_label(LogSeverity severity);

// Case-insensitive "unset|debug|info|warn|error|fatal"; nothing else.
std::optional<LogSeverity> severity_from_string(std::string_view text);

}  // namespace qz_rcl
