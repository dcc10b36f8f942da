// RCLCPP_<SEVERITY>(logger, format, ...) printf-style logging, and the
// _STREAM, _ONCE, _SKIPFIRST, _EXPRESSION and _FUNCTION variants. Records go to
// the console (stderr by default) in the format
// "[{severity}] [{time}] [{name}]: {message}", one write per line.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <type_traits>

#include "rclcpp/logger.hpp"

namespace rclcpp
{
namespace logging_detail
{

// Holds the call-site details handed to log(); each macro expansion makes one static instance, so
// the pointer stays valid after the call returns.
struct LogLocation
{
  const char * function_name;
  const char * file_name;
  std::size_t line_number;
};

// Severity values are those of rclcpp::Logger::Level.
bool is_enabled_for(const char * name, int severity);

// The format attribute (4, 5) marks parameter 4 as the printf format, with its arguments starting
// at parameter 5, so mismatched arguments can draw a compiler warning; the first macro argument
// after the logger becomes this format.
void log(const LogLocation * location, int severity, const char * name, const char * format, ...)
  __attribute__((format(printf, 4, 5)));

// Takes text that is already built, as the _STREAM macros produce it from a std::stringstream.
void log_string(
  const LogLocation * location, int severity, const char * name, const std::string & message);

// Strips references and const/volatile, so a Logger lvalue, a const reference or a returned Logger
// all pass, while a logger name string does not.
template <typename LoggerT>
constexpr bool is_logger_v =
  std::is_same_v<std::remove_cv_t<std::remove_reference_t<LoggerT>>, ::rclcpp::Logger>;

}  // namespace logging_detail
}  // namespace rclcpp

// Compile-time cut-off: define RCLCPP_LOG_MIN_SEVERITY to one of these to
// compile out the macros below that level.
#define RCLCPP_LOG_MIN_SEVERITY_DEBUG 0
// The indices 0 to 4 equal severity / 10 - 1 for debug 10 through fatal 50, and the macros compare
// that result against RCLCPP_LOG_MIN_SEVERITY.
#define RCLCPP_LOG_MIN_SEVERITY_INFO 1
#define RCLCPP_LOG_MIN_SEVERITY_WARN 2
#define RCLCPP_LOG_MIN_SEVERITY_ERROR 3
#define RCLCPP_LOG_MIN_SEVERITY_FATAL 4
// It lies above fatal's index of 4, so every logging macro is compiled out.
#define RCLCPP_LOG_MIN_SEVERITY_NONE 5
#ifndef RCLCPP_LOG_MIN_SEVERITY
// Must be defined before this header is included; the default, debug's 0, keeps every level.
#define RCLCPP_LOG_MIN_SEVERITY RCLCPP_LOG_MIN_SEVERITY_DEBUG
#endif

// Fails the build when the first argument is not an rclcpp::Logger, for example a plain node name
// string.
#define RCLCPP_LOGGING_DETAIL_CHECK_LOGGER(logger)           \
  static_assert(                                             \
    ::rclcpp::logging_detail::is_logger_v<decltype(logger)>, \
    "First argument to logging macros must be an rclcpp::Logger")

// Makes one object per expansion that lives for the whole program, so log() can be handed its
// address.
#define RCLCPP_LOGGING_DETAIL_LOCATION                                   \
  static const ::rclcpp::logging_detail::LogLocation qz_log_location = { \
    __func__, __FILE__, static_cast<std::size_t>(__LINE__)}

// `condition` is evaluated after the severity check, once per enabled call.
#define RCLCPP_LOGGING_DETAIL_LOG_IF(severity, condition, logger, ...)                \
  do {                                                                                \
    RCLCPP_LOGGING_DETAIL_CHECK_LOGGER(logger);                                       \
    if constexpr ((severity) / 10 - 1 >= RCLCPP_LOG_MIN_SEVERITY) {                   \
      const ::rclcpp::Logger & qz_logger = (logger);                                  \
      if (                                                                            \
        ::rclcpp::logging_detail::is_enabled_for(qz_logger.get_name(), (severity)) && \
        (condition)) {                                                                \
        RCLCPP_LOGGING_DETAIL_LOCATION;                                               \
        ::rclcpp::logging_detail::log(                                                \
          &qz_log_location, (severity), qz_logger.get_name(), __VA_ARGS__);           \
      }                                                                               \
    }                                                                                 \
  } while (0)

// Works like LOG_IF but builds the text with operator<<: RCLCPP_INFO_STREAM(l, "n=" << n) expands
// to qz_log_stream << "n=" << n, which runs only when enabled. A comma outside parentheses in
// stream_arg would split it into extra macro arguments. For the compile-time cut-off, take
// RCLCPP_LOG_MIN_SEVERITY set to WARN (2): info gives 20 / 10 - 1 = 1 < 2, so its branch is
// discarded and never runs.
#define RCLCPP_LOGGING_DETAIL_LOG_STREAM_IF(severity, condition, logger, stream_arg)  \
  do {                                                                                \
    RCLCPP_LOGGING_DETAIL_CHECK_LOGGER(logger);                                       \
    if constexpr ((severity) / 10 - 1 >= RCLCPP_LOG_MIN_SEVERITY) {                   \
      const ::rclcpp::Logger & qz_logger = (logger);                                  \
      if (                                                                            \
        ::rclcpp::logging_detail::is_enabled_for(qz_logger.get_name(), (severity)) && \
        (condition)) {                                                                \
        RCLCPP_LOGGING_DETAIL_LOCATION;                                               \
        std::stringstream qz_log_stream;                                              \
        qz_log_stream << stream_arg;                                                  \
        ::rclcpp::logging_detail::log_string(                                         \
          &qz_log_location, (severity), qz_logger.get_name(), qz_log_stream.str());   \
      }                                                                               \
    }                                                                                 \
  } while (0)

// Each expansion is a distinct lambda type with its own static flag, so the once-state belongs to
// each call site. Because LOG_IF tests this only after the severity check, disabled calls do not
// use up the single message. On the first enabled call qz_logged is false, so qz_first is true and
// the message logs; later calls see true and return false.
#define RCLCPP_LOGGING_DETAIL_ONCE_CONDITION \
  ([]() {                                    \
    static bool qz_logged = false;           \
    const bool qz_first = !qz_logged;        \
    qz_logged = true;                        \
    return qz_first;                         \
  }())

// Works as the inverse of the once flag: the first enabled call at this site returns false and is
// skipped, and every later one returns true and logs.
#define RCLCPP_LOGGING_DETAIL_SKIPFIRST_CONDITION \
  ([]() {                                         \
    static bool qz_seen = false;                  \
    const bool qz_skip = !qz_seen;                \
    qz_seen = true;                               \
    return !qz_skip;                              \
  }())

// These match rclcpp::Logger::Level and are passed as the severity to is_enabled_for and log;
// divided by 10 minus 1, they give the RCLCPP_LOG_MIN_SEVERITY indices.
#define RCLCPP_LOGGING_DETAIL_SEVERITY_DEBUG 10
#define RCLCPP_LOGGING_DETAIL_SEVERITY_INFO 20
#define RCLCPP_LOGGING_DETAIL_SEVERITY_WARN 30
#define RCLCPP_LOGGING_DETAIL_SEVERITY_ERROR 40
// Fatal gives 50 / 10 - 1 = 4, which matches RCLCPP_LOG_MIN_SEVERITY_FATAL.
#define RCLCPP_LOGGING_DETAIL_SEVERITY_FATAL 50

// The format and its arguments both travel in __VA_ARGS__, so a format is required, as in
// RCLCPP_DEBUG(logger, "x=%d", x).
#define RCLCPP_DEBUG(logger, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(RCLCPP_LOGGING_DETAIL_SEVERITY_DEBUG, true, logger, __VA_ARGS__)
#define RCLCPP_INFO(logger, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(RCLCPP_LOGGING_DETAIL_SEVERITY_INFO, true, logger, __VA_ARGS__)
#define RCLCPP_WARN(logger, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(RCLCPP_LOGGING_DETAIL_SEVERITY_WARN, true, logger, __VA_ARGS__)
#define RCLCPP_ERROR(logger, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(RCLCPP_LOGGING_DETAIL_SEVERITY_ERROR, true, logger, __VA_ARGS__)
#define RCLCPP_FATAL(logger, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(RCLCPP_LOGGING_DETAIL_SEVERITY_FATAL, true, logger, __VA_ARGS__)

// Takes no format string; the whole message is the stream expression.
#define RCLCPP_DEBUG_STREAM(logger, stream_arg) \
  RCLCPP_LOGGING_DETAIL_LOG_STREAM_IF(          \
    RCLCPP_LOGGING_DETAIL_SEVERITY_DEBUG, true, logger, stream_arg)
#define RCLCPP_INFO_STREAM(logger, stream_arg) \
  RCLCPP_LOGGING_DETAIL_LOG_STREAM_IF(RCLCPP_LOGGING_DETAIL_SEVERITY_INFO, true, logger, stream_arg)
#define RCLCPP_WARN_STREAM(logger, stream_arg) \
  RCLCPP_LOGGING_DETAIL_LOG_STREAM_IF(RCLCPP_LOGGING_DETAIL_SEVERITY_WARN, true, logger, stream_arg)
#define RCLCPP_ERROR_STREAM(logger, stream_arg) \
  RCLCPP_LOGGING_DETAIL_LOG_STREAM_IF(          \
    RCLCPP_LOGGING_DETAIL_SEVERITY_ERROR, true, logger, stream_arg)
#define RCLCPP_FATAL_STREAM(logger, stream_arg) \
  RCLCPP_LOGGING_DETAIL_LOG_STREAM_IF(          \
    RCLCPP_LOGGING_DETAIL_SEVERITY_FATAL, true, logger, stream_arg)

// Logs only on the first enabled call at this call site.
#define RCLCPP_DEBUG_ONCE(logger, ...)                                                  \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                                                         \
    RCLCPP_LOGGING_DETAIL_SEVERITY_DEBUG, RCLCPP_LOGGING_DETAIL_ONCE_CONDITION, logger, \
    __VA_ARGS__)
#define RCLCPP_INFO_ONCE(logger, ...)                                                  \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                                                        \
    RCLCPP_LOGGING_DETAIL_SEVERITY_INFO, RCLCPP_LOGGING_DETAIL_ONCE_CONDITION, logger, \
    __VA_ARGS__)
#define RCLCPP_WARN_ONCE(logger, ...)                                                  \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                                                        \
    RCLCPP_LOGGING_DETAIL_SEVERITY_WARN, RCLCPP_LOGGING_DETAIL_ONCE_CONDITION, logger, \
    __VA_ARGS__)
#define RCLCPP_ERROR_ONCE(logger, ...)                                                  \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                                                         \
    RCLCPP_LOGGING_DETAIL_SEVERITY_ERROR, RCLCPP_LOGGING_DETAIL_ONCE_CONDITION, logger, \
    __VA_ARGS__)
#define RCLCPP_FATAL_ONCE(logger, ...)                                                  \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                                                         \
    RCLCPP_LOGGING_DETAIL_SEVERITY_FATAL, RCLCPP_LOGGING_DETAIL_ONCE_CONDITION, logger, \
    __VA_ARGS__)

// Skips the first enabled call at this call site and logs every later one.
#define RCLCPP_DEBUG_SKIPFIRST(logger, ...)                                                  \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                                                              \
    RCLCPP_LOGGING_DETAIL_SEVERITY_DEBUG, RCLCPP_LOGGING_DETAIL_SKIPFIRST_CONDITION, logger, \
    __VA_ARGS__)
#define RCLCPP_INFO_SKIPFIRST(logger, ...)                                                  \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                                                             \
    RCLCPP_LOGGING_DETAIL_SEVERITY_INFO, RCLCPP_LOGGING_DETAIL_SKIPFIRST_CONDITION, logger, \
    __VA_ARGS__)
#define RCLCPP_WARN_SKIPFIRST(logger, ...)                                                  \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                                                             \
    RCLCPP_LOGGING_DETAIL_SEVERITY_WARN, RCLCPP_LOGGING_DETAIL_SKIPFIRST_CONDITION, logger, \
    __VA_ARGS__)
#define RCLCPP_ERROR_SKIPFIRST(logger, ...)                                                  \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                                                              \
    RCLCPP_LOGGING_DETAIL_SEVERITY_ERROR, RCLCPP_LOGGING_DETAIL_SKIPFIRST_CONDITION, logger, \
    __VA_ARGS__)
#define RCLCPP_FATAL_SKIPFIRST(logger, ...)                                                  \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                                                              \
    RCLCPP_LOGGING_DETAIL_SEVERITY_FATAL, RCLCPP_LOGGING_DETAIL_SKIPFIRST_CONDITION, logger, \
    __VA_ARGS__)

// The parentheses make the expression one operand of LOG_IF's &&. Without them, passing a || b
// would expand to enabled && a || b and log whenever b holds, even with the level off. The
// expression is evaluated on each enabled call.
#define RCLCPP_DEBUG_EXPRESSION(logger, expression, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                          \
    RCLCPP_LOGGING_DETAIL_SEVERITY_DEBUG, (expression), logger, __VA_ARGS__)
#define RCLCPP_INFO_EXPRESSION(logger, expression, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                         \
    RCLCPP_LOGGING_DETAIL_SEVERITY_INFO, (expression), logger, __VA_ARGS__)
#define RCLCPP_WARN_EXPRESSION(logger, expression, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                         \
    RCLCPP_LOGGING_DETAIL_SEVERITY_WARN, (expression), logger, __VA_ARGS__)
#define RCLCPP_ERROR_EXPRESSION(logger, expression, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                          \
    RCLCPP_LOGGING_DETAIL_SEVERITY_ERROR, (expression), logger, __VA_ARGS__)
#define RCLCPP_FATAL_EXPRESSION(logger, expression, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                          \
    RCLCPP_LOGGING_DETAIL_SEVERITY_FATAL, (expression), logger, __VA_ARGS__)

// Calls function with no arguments on each enabled call and logs when it returns true; the
// dereference accepts both a function name and a function pointer.
#define RCLCPP_DEBUG_FUNCTION(logger, function, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                      \
    RCLCPP_LOGGING_DETAIL_SEVERITY_DEBUG, (*(function))(), logger, __VA_ARGS__)
#define RCLCPP_INFO_FUNCTION(logger, function, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                     \
    RCLCPP_LOGGING_DETAIL_SEVERITY_INFO, (*(function))(), logger, __VA_ARGS__)
#define RCLCPP_WARN_FUNCTION(logger, function, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                     \
    RCLCPP_LOGGING_DETAIL_SEVERITY_WARN, (*(function))(), logger, __VA_ARGS__)
#define RCLCPP_ERROR_FUNCTION(logger, function, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                      \
    RCLCPP_LOGGING_DETAIL_SEVERITY_ERROR, (*(function))(), logger, __VA_ARGS__)
#define RCLCPP_FATAL_FUNCTION(logger, function, ...) \
  RCLCPP_LOGGING_DETAIL_LOG_IF(                      \
    RCLCPP_LOGGING_DETAIL_SEVERITY_FATAL, (*(function))(), logger, __VA_ARGS__)
