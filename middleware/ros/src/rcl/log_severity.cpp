/*
 * Converts log severities to upper-case labels and back, using a single six-entry table for both
 * directions.
 */
#include "log_severity.hpp"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace qz_rcl
{

namespace
{
constexpr std::array<std::pair<std::string_view, LogSeverity>, 6> kSeverityNames{{
  {"UNSET", LogSeverity::Unset},
  {"DEBUG", LogSeverity::Debug},
  {"INFO", LogSeverity::Info},
  {"WARN", LogSeverity::Warn},
  {"ERROR", LogSeverity::Error},
  {"FATAL", LogSeverity::Fatal},
}};
}  // namespace

std::string_view severity_label(LogSeverity severity)
{
  for (const auto & [label, value] : kSeverityNames) {
    if (value == severity) {
      return label;
    }
  }
  // Values not in the table, such as other integers cast to LogSeverity, are labelled "UNSET".
  return "UNSET";
}

std::optional<LogSeverity> severity_from_string(std::string_view text)
{
  // The cast to unsigned char keeps toupper defined for non-ASCII bytes; "Warn" matches, but
  // "WARNING" does not.
  std::string upper(text);
  for (char & c : upper) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (const auto & [label, value] : kSeverityNames) {
    if (label == upper) {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace qz_rcl
