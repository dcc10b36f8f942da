/*
 * Backs Logger and the logging macros. A Logger is either a name or, with none, a dummy.
 * printf-style calls are formatted here and passed with their source location to
 * qz_rcl::log_message.
 */
#include "rclcpp/logger.hpp"
#include "rclcpp/logging.hpp"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "rcl/console_log.hpp"

namespace rclcpp
{

Logger get_logger(const std::string & name)
{
  return Logger(name);
}

Logger make_dummy_logger()
{
  return Logger();
}

Logger Logger::get_child(const std::string & suffix) const
{
  if (!name_) {
    return Logger();
  }
  // Children join names with a dot, so "app" and "io" give "app.io"; a dummy's child is a dummy.
  return Logger(*name_ + "." + suffix);
}

void Logger::set_level(Level level)
{
  if (!name_) {
    throw std::runtime_error("cannot set the level of a dummy logger");
  }
  qz_rcl::set_logger_level(*name_, static_cast<qz_rcl::LogSeverity>(level));
}

Logger::Level Logger::get_effective_level() const
{
  return static_cast<Level>(qz_rcl::logger_effective_level(name_ ? *name_ : std::string()));
}

bool Logger::operator==(const Logger & other) const
{
  if (!name_ || !other.name_) {
    // Two dummies compare equal; a dummy never equals a named logger.
    return !name_ && !other.name_;
  }
  return *name_ == *other.name_;
}

namespace logging_detail
{

bool is_enabled_for(const char * name, int severity)
{
  // A dummy logger (no name) never logs.
  return name != nullptr &&
         qz_rcl::logger_is_enabled_for(name, static_cast<qz_rcl::LogSeverity>(severity));
}

void log(const LogLocation * location, int severity, const char * name, const char * format, ...)
{
  if (name == nullptr || format == nullptr) {
    return;
  }
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf consumes args, so the copy is kept for a second pass.
  va_copy(copy, args);
  char small[1024];
  const int needed = std::vsnprintf(small, sizeof(small), format, args);
  va_end(args);
  std::string message;
  // A formatting error logs the raw format string. A 1500-character result does not fit the
  // 1024-byte buffer and is formatted again into 1501 bytes.
  if (needed < 0) {
    message = format;
  } else if (static_cast<std::size_t>(needed) < sizeof(small)) {
    message.assign(small, static_cast<std::size_t>(needed));
  } else {
    std::vector<char> large(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(large.data(), large.size(), format, copy);
    message.assign(large.data(), static_cast<std::size_t>(needed));
  }
  va_end(copy);
  log_string(location, severity, name, message);
}

void log_string(
  const LogLocation * location, int severity, const char * name, const std::string & message)
{
  if (name == nullptr) {
    return;
  }
  const qz_rcl::LogRecordLocation record_location =
    location
      ? qz_rcl::
          LogRecordLocation{location->function_name, location->file_name, location->line_number}
      : qz_rcl::LogRecordLocation{"", "", 0};
  qz_rcl::log_message(&record_location, static_cast<qz_rcl::LogSeverity>(severity), name, message);
}

}  // namespace logging_detail
}  // namespace rclcpp
