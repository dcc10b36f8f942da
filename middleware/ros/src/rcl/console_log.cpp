/*
 * Holds the process-wide logging state in one lazily built singleton under a single mutex: the
 * default threshold, per-logger thresholds, a console configuration read from environment
 * variables, and a switch that silences the console. log_message checks the record against the
 * logger's effective threshold, takes the current configuration (reading the environment on first
 * use), builds the coloured line without the lock, and then writes it with one fwrite while
 * holding the lock. The configuration is published as a shared pointer to const, so a writer keeps
 * using the one it took even if it is replaced meanwhile. Argument parsing feeds in through
 * apply_log_arguments, and context shutdown calls restore_console_output.
 */
#include "console_log.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "console_format.hpp"

namespace qz_rcl
{

namespace
{

constexpr const char * kDefaultOutputFormat = "[{severity}] [{time}] [{name}]: {message}";

enum class ColourMode
{
  Auto,
  Always,
  Never
};

struct ConsoleConfig
{
  std::string output_format = kDefaultOutputFormat;
  // stderr unless RCUTILS_LOGGING_USE_STDOUT is 1.
  std::FILE * stream = stderr;
  ColourMode colour = ColourMode::Auto;
};

struct LoggingState
{
  std::mutex mutex;
  LogSeverity default_level = LogSeverity::Info;
  std::map<std::string, LogSeverity, std::less<>> logger_levels;
  // Replaced as a whole rather than modified, so readers holding the old pointer are unaffected.
  std::shared_ptr<const ConsoleConfig> console;  // null until first configured
  bool console_enabled = true;
  // Ensures setvbuf is attempted at most once, on the first configuration read.
  bool stream_buffering_set = false;
};

LoggingState & state()
{
  // Function-local static: built on first use and initialised once even if several threads get
  // here together.
  static LoggingState instance;
  return instance;
}

// Separates unset from invalid, though every caller treats both as "keep the default".
enum class ZeroOrOne
{
  Empty,
  Zero,
  One,
  Invalid
};

// Reads a 0/1 switch; an unexpected value is reported once and ignored.
ZeroOrOne read_zero_or_one(const char * name, const char * zero_meaning, const char * one_meaning)
{
  const char * value = std::getenv(name);
  // An empty value counts as unset and produces no warning.
  if (value == nullptr || value[0] == '\0') {
    return ZeroOrOne::Empty;
  }
  const std::string text(value);
  if (text == "0") {
    return ZeroOrOne::Zero;
  }
  if (text == "1") {
    return ZeroOrOne::One;
  }
  // E.g. value "yes" for RCUTILS_LOGGING_USE_STDOUT prints "Warning: unexpected value [yes]
  // specified for RCUTILS_LOGGING_USE_STDOUT. Valid values are 0 (use stderr) or 1 (use stdout)."
  const std::string warning = "Warning: unexpected value [" + text + "] specified for " + name +
                              ". Valid values are 0 (" + zero_meaning + ") or 1 (" + one_meaning +
                              ").\n";
  std::fwrite(warning.data(), 1, warning.size(), stderr);
  return ZeroOrOne::Invalid;
}

// Called with the state mutex held.
std::shared_ptr<const ConsoleConfig> read_console_config(LoggingState & s)
{
  auto config = std::make_shared<ConsoleConfig>();

  // Only triggers a notice; its value has no effect on the configuration.
  const char * line_buffered = std::getenv("RCUTILS_CONSOLE_STDOUT_LINE_BUFFERED");
  if (line_buffered != nullptr && line_buffered[0] != '\0') {
    static const char kNotice[] =
      "RCUTILS_CONSOLE_STDOUT_LINE_BUFFERED is now ignored. Please set "
      "RCUTILS_LOGGING_USE_STDOUT and RCUTILS_LOGGING_BUFFERED_STREAM to control the stream "
      "and the buffering of log messages.\n";
    std::fwrite(kNotice, 1, sizeof(kNotice) - 1, stderr);
  }

  if (
    read_zero_or_one("RCUTILS_LOGGING_USE_STDOUT", "use stderr", "use stdout") == ZeroOrOne::One) {
    config->stream = stdout;
  }

  const ZeroOrOne buffered =
    read_zero_or_one("RCUTILS_LOGGING_BUFFERED_STREAM", "not buffered", "buffered");
  // A stream's buffering may only change before anything was written to it.
  if (!s.stream_buffering_set && (buffered == ZeroOrOne::Zero || buffered == ZeroOrOne::One)) {
    // 0 makes the stream unbuffered, 1 line-buffered; a null buffer lets the C library allocate
    // its own.
    std::setvbuf(config->stream, nullptr, buffered == ZeroOrOne::Zero ? _IONBF : _IOLBF, BUFSIZ);
  }
  // Set even when the variable was absent, so a later configure_console_from_environment never
  // changes buffering.
  s.stream_buffering_set = true;

  switch (read_zero_or_one("RCUTILS_COLORIZED_OUTPUT", "force color", "force no color")) {
    case ZeroOrOne::Zero:
      config->colour = ColourMode::Never;
      break;
    case ZeroOrOne::One:
      config->colour = ColourMode::Always;
      break;
    // Empty or invalid values leave the decision to the isatty check in log_message.
    default:
      config->colour = ColourMode::Auto;
      break;
  }

  const char * format = std::getenv("RCUTILS_CONSOLE_OUTPUT_FORMAT");
  // Escapes are decoded once here, so format_log_line sees real control characters.
  config->output_format =
    decode_format_escapes(format != nullptr && format[0] != '\0' ? format : kDefaultOutputFormat);
  return config;
}

// The first caller reads the environment; the pointer returned stays usable even if
// configure_console_from_environment swaps in a new one.
std::shared_ptr<const ConsoleConfig> current_console()
{
  LoggingState & s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.console) {
    s.console = read_console_config(s);
  }
  return s.console;
}

// ANSI colours: green for Debug, yellow for Warn, red for Error and Fatal, plain reset for every
// other severity.
const char * colour_of(LogSeverity severity)
{
  switch (severity) {
    case LogSeverity::Debug:
      return "\033[32m";
    case LogSeverity::Warn:
      return "\033[33m";
    case LogSeverity::Error:
    case LogSeverity::Fatal:
      return "\033[31m";
    default:
      return "\033[0m";
  }
}

// The map's std::less<> allows lookup by string_view without building a string. Example: levels
// {"a": Warn, "a.b": Unset} and name "a.b.c": "a.b.c" is absent, "a.b" is Unset and skipped, "a"
// gives Warn. An empty name goes straight to the default.
LogSeverity effective_level_locked(const LoggingState & s, std::string_view name)
{
  // "a.b.c", then "a.b", then "a"; an unset entry defers to its parent.
  while (!name.empty()) {
    const auto it = s.logger_levels.find(name);
    if (it != s.logger_levels.end() && it->second != LogSeverity::Unset) {
      return it->second;
    }
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) {
      break;
    }
    name = name.substr(0, dot);
  }
  return s.default_level;
}

}  // namespace

void set_default_log_level(LogSeverity level)
{
  LoggingState & s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Unset is turned into Info, so the default level is never Unset.
  s.default_level = level == LogSeverity::Unset ? LogSeverity::Info : level;
}

LogSeverity default_log_level()
{
  LoggingState & s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.default_level;
}

void set_logger_level(std::string_view logger_name, LogSeverity level)
{
  LoggingState & s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // An empty logger name addresses the default level.
  if (logger_name.empty()) {
    s.default_level = level == LogSeverity::Unset ? LogSeverity::Info : level;
    return;
  }
  // Storing Unset for a named logger makes it defer to its ancestors again.
  s.logger_levels.insert_or_assign(std::string(logger_name), level);
}

LogSeverity logger_effective_level(std::string_view logger_name)
{
  LoggingState & s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return effective_level_locked(s, logger_name);
}

bool logger_is_enabled_for(std::string_view logger_name, LogSeverity severity)
{
  // Compares the enum's underlying values, so it depends on LogSeverity's numeric order.
  return static_cast<int>(severity) >= static_cast<int>(logger_effective_level(logger_name));
}

// The default is applied first, then per-logger settings in argv order, so a later entry for the
// same logger overrides an earlier one. Of the switches, only log_stdout_enabled is used here.
void apply_log_arguments(const ParsedArguments & arguments)
{
  if (arguments.default_log_level) {
    set_default_log_level(*arguments.default_log_level);
  }
  for (const LoggerLevel & setting : arguments.logger_levels) {
    set_logger_level(setting.logger_name, setting.level);
  }
  LoggingState & s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Each step above takes the lock on its own; the whole update is not atomic to concurrent
  // loggers.
  s.console_enabled = arguments.log_stdout_enabled;
}

void restore_console_output()
{
  LoggingState & s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.console_enabled = true;
}

void configure_console_from_environment()
{
  LoggingState & s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Rereads unconditionally; since stream_buffering_set is already true after the first read,
  // buffering is left alone.
  s.console = read_console_config(s);
}

void log_message(
  const LogRecordLocation * location, LogSeverity severity, std::string_view logger_name,
  std::string_view message)
{
  // Records with severity Unset are always dropped.
  if (severity == LogSeverity::Unset || !logger_is_enabled_for(logger_name, severity)) {
    return;
  }
  // The timestamp is taken before any locking, so it reflects when log_message was called.
  const auto now = std::chrono::system_clock::now();
  const std::shared_ptr<const ConsoleConfig> console = current_console();
  {
    LoggingState & s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Checked after the threshold, so a disabled console still costs the level lookup.
    if (!s.console_enabled) {
      return;
    }
  }
  // Auto colours only when the chosen stream's file descriptor is a terminal.
  const bool colour =
    console->colour == ColourMode::Always ||
    (console->colour == ColourMode::Auto && ::isatty(::fileno(console->stream)) != 0);

  // The line is built without the lock; only the write below holds it.
  std::string line;
  if (colour) {
    line += colour_of(severity);
  }
  line += format_log_line(console->output_format, location, severity, logger_name, message, now);
  if (colour) {
    line += "\033[0m";
  }
  line += '\n';

  // One write per record so lines from several threads never interleave.
  LoggingState & s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::fwrite(line.data(), 1, line.size(), console->stream);
}

}  // namespace qz_rcl
