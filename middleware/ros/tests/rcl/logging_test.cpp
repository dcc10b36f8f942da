// The console: line format, format tokens and escapes, levels per logger,
// the logging macros, and the stream / colour environment variables.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

#include "qz_test_support/child_process.hpp"
#include "rcl/console_format.hpp"
#include "rcl/rcl.hpp"
#include "rclcpp/logging.hpp"

namespace
{

using qz_rcl::LogSeverity;
using std::chrono::nanoseconds;
using std::chrono::system_clock;

// A fixed time stamp in nanoseconds. {time} prints it as seconds and nanoseconds separated by a
// dot, and {time_as_nanoseconds} prints the integer unchanged.
const system_clock::time_point kTime{
  std::chrono::duration_cast<system_clock::duration>(nanoseconds(1797395793894427790LL))};

// Decodes escapes in the format first, then renders a single line with a fixed function, file,
// line and time. Each test therefore varies only the format, severity, name and message.
std::string format(
  const std::string & output_format, LogSeverity severity = LogSeverity::Info,
  const std::string & name = "my.node", const std::string & message = "hello world 42")
{
  const qz_rcl::LogRecordLocation location{"main", "/src/pkg/talker.cpp", 42};
  return qz_rcl::format_log_line(
    qz_rcl::decode_format_escapes(output_format), &location, severity, name, message, kTime);
}

TEST(ConsoleFormat, DefaultLine)
{
  // The same shape as the lines the macro tests expect on stderr.
  const std::string default_format = "[{severity}] [{time}] [{name}]: {message}";
  EXPECT_EQ(format(default_format), "[INFO] [1797395793.894427790] [my.node]: hello world 42");
  // An empty logger name still prints its brackets.
  EXPECT_EQ(
    format(default_format, LogSeverity::Warn, ""),
    "[WARN] [1797395793.894427790] []: hello world 42");
}

TEST(ConsoleFormat, TokensAndLiterals)
{
  struct Case
  {
    std::string format, line;
  };
  // In "{a{name}}" the first brace stays literal and only the inner token is replaced, giving
  // "{amy.node}". "x {name" never closes, so it stays literal. An empty format gives an empty
  // line.
  for (const Case & c :
       {Case{"{function_name}|{file_name}|{line_number}", "main|/src/pkg/talker.cpp|42"},
        Case{"{time_as_nanoseconds}", "1797395793894427790"},
        Case{"{severity}{severity}", "INFOINFO"},
        // Unknown tokens and unclosed braces are printed as they are.
        Case{"{bogus} {message}", "{bogus} hello world 42"}, Case{"{a{name}}", "{amy.node}"},
        Case{"x {name", "x {name"}, Case{"", ""}}) {
    EXPECT_EQ(format(c.format), c.line) << c.format;
  }
}

TEST(ConsoleFormat, SeverityNames)
{
  EXPECT_EQ(format("{severity}", LogSeverity::Debug), "DEBUG");
  EXPECT_EQ(format("{severity}", LogSeverity::Error), "ERROR");
  EXPECT_EQ(format("{severity}", LogSeverity::Fatal), "FATAL");
}

TEST(ConsoleFormat, EscapesAreDecodedOnce)
{
  // Decoding is a single left-to-right pass: the written sequences \t, \n and \x1b become their
  // characters.
  EXPECT_EQ(qz_rcl::decode_format_escapes("a\\tb\\nc"), "a\tb\nc");
  EXPECT_EQ(qz_rcl::decode_format_escapes("\\x1b[1m"), "\x1b[1m");
  // Unknown escapes stay, and an escaped backslash does not start another.
  EXPECT_EQ(qz_rcl::decode_format_escapes("\\q"), "\\q");
  // The source literal holds two backslashes and then an n. The escaped pair does not start a "\n"
  // escape, so the text comes back unchanged.
  EXPECT_EQ(qz_rcl::decode_format_escapes("\\\\n"), "\\\\n");
  // A trailing lone backslash has nothing after it to escape, so it is kept.
  EXPECT_EQ(qz_rcl::decode_format_escapes("end\\"), "end\\");
}

// TZ is forced to UTC so that the local-time rendering is fixed, then the old TZ is restored or
// unset. The 56 ms part must print as three digits, "056".
TEST(ConsoleFormat, DateTimeWithZeroPaddedMilliseconds)
{
  const char * old_tz = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old_tz ? old_tz : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const qz_rcl::LogRecordLocation location{"", "", 0};
  const system_clock::time_point t{
    std::chrono::duration_cast<system_clock::duration>(nanoseconds(1797395793056000000LL))};
  EXPECT_EQ(
    qz_rcl::format_log_line("{date_time_with_ms}", &location, LogSeverity::Info, "n", "", t),
    "2026-12-16 04:36:33.056");
  if (old_tz) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// A logger with no level of its own takes the level of its nearest ancestor, where ancestors are
// the dot-separated prefixes of its name. A name with no ancestor set gets the default, Info.
TEST(LoggerLevels, AreHierarchicalByDots)
{
  qz_rcl::set_logger_level("lvl_a", LogSeverity::Error);
  EXPECT_FALSE(qz_rcl::logger_is_enabled_for("lvl_a.node", LogSeverity::Warn));
  EXPECT_TRUE(qz_rcl::logger_is_enabled_for("lvl_a.node", LogSeverity::Error));
  // A child's own level beats its parent's; unset defers to the parent.
  qz_rcl::set_logger_level("lvl_a.node.debuggy", LogSeverity::Debug);
  EXPECT_TRUE(qz_rcl::logger_is_enabled_for("lvl_a.node.debuggy.x", LogSeverity::Debug));
  // Unset removes the child's own level, so lookup falls back to the level of "lvl_a".
  qz_rcl::set_logger_level("lvl_a.node.debuggy", LogSeverity::Unset);
  EXPECT_EQ(qz_rcl::logger_effective_level("lvl_a.node.debuggy"), LogSeverity::Error);
  // "lvl_ab" is not below "lvl_a".
  EXPECT_EQ(qz_rcl::logger_effective_level("lvl_ab"), qz_rcl::default_log_level());
  EXPECT_EQ(qz_rcl::default_log_level(), LogSeverity::Info);
}

// get_child joins names with a dot, and loggers with the same name compare equal. The dummy logger
// and its children have a null name. The dummy throws on set_level and prints nothing.
TEST(LoggerApi, ChildrenLevelsAndDummy)
{
  rclcpp::Logger logger = rclcpp::get_logger("api_node");
  EXPECT_STREQ(logger.get_child("sub").get_name(), "api_node.sub");
  logger.set_level(rclcpp::Logger::Level::Warn);
  EXPECT_EQ(logger.get_child("sub").get_effective_level(), rclcpp::Logger::Level::Warn);
  EXPECT_EQ(rclcpp::get_logger("api_node"), logger);

  rclcpp::Logger dummy = rclcpp::make_dummy_logger();
  EXPECT_EQ(dummy.get_name(), nullptr);
  EXPECT_EQ(dummy.get_child("x").get_name(), nullptr);
  EXPECT_THROW(dummy.set_level(rclcpp::Logger::Level::Debug), std::runtime_error);
  ::testing::internal::CaptureStderr();
  RCLCPP_ERROR(dummy, "never shown");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Log lines on stderr without their time stamps.
std::string without_times(const std::string & text)
{
  // Replaces each "] [seconds.nanoseconds] [" with "] [T] [", so expected output can be written
  // without real time stamps. Ten and nine digits match the {time} token.
  return std::regex_replace(text, std::regex(R"(\] \[\d{10}\.\d{9}\] \[)"), "] [T] [");
}

// Over three iterations, ONCE logs only i=0, SKIPFIRST logs 1 and 2, and EXPRESSION logs only when
// i is 1. The expected order follows the loop, so iteration 1 gives "skipped first 1" and then
// "expression 1".
TEST(LoggingMacros, FormatOnceSkipFirstExpressionAndStream)
{
  const rclcpp::Logger logger = rclcpp::get_logger("macros");
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    RCLCPP_INFO_ONCE(logger, "once %d", i);
    RCLCPP_WARN_SKIPFIRST(logger, "skipped first %d", i);
    RCLCPP_ERROR_EXPRESSION(logger, i == 1, "expression %d", i);
  }
  RCLCPP_INFO_STREAM(logger, "stream " << 1.5 << ' ' << std::string("text"));
  // Debug is below the default Info level, so this produces no line.
  RCLCPP_DEBUG(logger, "below the default level");
  // The format string is "%s", so the percent signs in the argument appear verbatim.
  RCLCPP_FATAL(logger, "%s", "with % signs %d");
  EXPECT_EQ(
    without_times(::testing::internal::GetCapturedStderr()),
    "[INFO] [T] [macros]: once 0\n"
    "[WARN] [T] [macros]: skipped first 1\n"
    "[ERROR] [T] [macros]: expression 1\n"
    "[WARN] [T] [macros]: skipped first 2\n"
    "[INFO] [T] [macros]: stream 1.5 text\n"
    "[FATAL] [T] [macros]: with % signs %d\n");
}

TEST(LoggingMacros, LongMessagesAreNotCut)
{
  const rclcpp::Logger logger = rclcpp::get_logger("macros.long");
  // All 5000 characters followed by "|" must appear in one piece, so the message is not cut to a
  // fixed buffer size.
  const std::string long_text(5000, 'x');
  ::testing::internal::CaptureStderr();
  RCLCPP_INFO(logger, "%s|", long_text.c_str());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(long_text + "|\n"), std::string::npos);
}

// The environment is read once per process, so each case runs in a child.
struct StreamCase
{
  std::string description;
  // In the child, nullopt unsets a variable and a value sets it.
  std::map<std::string, std::optional<std::string>> env;
  std::string expected_out;  // without time stamps
  std::string expected_err;
};

class ConsoleEnvironment : public ::testing::TestWithParam<StreamCase>
{
};

// The expected output of the child's "log" mode with a clean environment: one line each for Info,
// Warn, Error and Fatal.
const std::string kAllLines =
  "[INFO] [T] [child.logger]: info 2\n"
  "[WARN] [T] [child.logger]: warn 3\n"
  "[ERROR] [T] [child.logger]: error 4\n"
  "[FATAL] [T] [child.logger]: fatal 5\n";

// Every console variable is mapped to nullopt, so the child starts with all of them unset whatever
// the parent's environment holds.
const std::map<std::string, std::optional<std::string>> kClean{
  {"RCUTILS_LOGGING_USE_STDOUT", std::nullopt},
  {"RCUTILS_COLORIZED_OUTPUT", std::nullopt},
  {"RCUTILS_CONSOLE_OUTPUT_FORMAT", std::nullopt},
  {"RCUTILS_LOGGING_BUFFERED_STREAM", std::nullopt},
  {"RCUTILS_CONSOLE_STDOUT_LINE_BUFFERED", std::nullopt}};

// Starts from kClean and overrides or adds the given entries, so each case states only what
// differs.
std::map<std::string, std::optional<std::string>> clean_with(
  std::map<std::string, std::optional<std::string>> extra)
{
  auto env = kClean;
  for (auto & [k, v] : extra) {
    env[k] = v;
  }
  return env;
}

TEST_P(ConsoleEnvironment, PicksStreamColourAndFormat)
{
  const StreamCase & c = GetParam();
  // The child must exit with code 0 before its output streams are compared with time stamps
  // removed.
  qz_test_support::ChildProcess child(QZ_RCL_TEST_CHILD, {"log"}, c.env);
  const qz_test_support::ExitStatus status = child.wait_exit();
  ASSERT_TRUE(status.exited && status.code == 0) << child.err();
  EXPECT_EQ(without_times(child.out()), c.expected_out) << c.description;
  EXPECT_EQ(without_times(child.err()), c.expected_err) << c.description;
}

// In the colour case, Info uses the reset code, Warn uses yellow (33), and Error and Fatal use red
// (31). The code wraps the whole formatted line and is reset after it. Warnings about unexpected
// values appear on stderr before the log lines.
INSTANTIATE_TEST_SUITE_P(
  Table, ConsoleEnvironment,
  ::testing::Values(
    StreamCase{"all severities go to stderr by default", kClean, "", kAllLines},
    StreamCase{
      "stdout when asked", clean_with({{"RCUTILS_LOGGING_USE_STDOUT", "1"}}), kAllLines, ""},
    StreamCase{
      "0 and empty mean stderr",
      clean_with({{"RCUTILS_LOGGING_USE_STDOUT", "0"}, {"RCUTILS_COLORIZED_OUTPUT", ""}}), "",
      kAllLines},
    StreamCase{
      "buffering switches keep every line",
      clean_with({{"RCUTILS_LOGGING_USE_STDOUT", "1"}, {"RCUTILS_LOGGING_BUFFERED_STREAM", "0"}}),
      kAllLines, ""},
    StreamCase{
      "forced colour",
      clean_with(
        {{"RCUTILS_COLORIZED_OUTPUT", "1"},
         {"RCUTILS_CONSOLE_OUTPUT_FORMAT", "{severity}: {message}"}}),
      "",
      "\033[0mINFO: info 2\033[0m\n\033[33mWARN: warn 3\033[0m\n"
      "\033[31mERROR: error 4\033[0m\n\033[31mFATAL: fatal 5\033[0m\n"},
    StreamCase{
      "custom format with escapes",
      clean_with({{"RCUTILS_CONSOLE_OUTPUT_FORMAT", "{name}\\t{message} ({function_name})"}}), "",
      "child.logger\tinfo 2 (log_each_severity)\nchild.logger\twarn 3 (log_each_severity)\n"
      "child.logger\terror 4 (log_each_severity)\nchild.logger\tfatal 5 (log_each_severity)\n"},
    StreamCase{
      "an unexpected switch value is reported and ignored",
      clean_with({{"RCUTILS_LOGGING_USE_STDOUT", "yes"}}), "",
      "Warning: unexpected value [yes] specified for RCUTILS_LOGGING_USE_STDOUT. Valid values "
      "are 0 (use stderr) or 1 (use stdout).\n" +
        kAllLines},
    StreamCase{
      "the old line-buffering variable only gets a notice",
      clean_with({{"RCUTILS_CONSOLE_STDOUT_LINE_BUFFERED", "1"}}), "",
      "RCUTILS_CONSOLE_STDOUT_LINE_BUFFERED is now ignored. Please set RCUTILS_LOGGING_USE_STDOUT "
      "and RCUTILS_LOGGING_BUFFERED_STREAM to control the stream and the buffering of log "
      "messages.\n" +
        kAllLines}),
  [](const ::testing::TestParamInfo<StreamCase> & info) {
    // Test names come from the index, because the descriptions contain spaces.
    return "case" + std::to_string(info.index);
  });

// Eight threads each log 300 lines. Every stderr line must match the whole pattern, so two
// interleaved lines would fail a match, and the total must be exactly 2400.
TEST(ConsoleThreads, LinesFromManyThreadsNeverInterleave)
{
  qz_test_support::ChildProcess child(QZ_RCL_TEST_CHILD, {"log-threads", "8", "300"}, kClean);
  const qz_test_support::ExitStatus status = child.wait_exit();
  ASSERT_TRUE(status.exited && status.code == 0) << child.err();
  std::istringstream lines(child.err());
  const std::regex line_pattern(
    R"(\[INFO\] \[\d{10}\.\d{9}\] \[child\.threads\]: thread [0-7] line \d+ padding-padding-padding-padding)");
  std::string line;
  std::size_t count = 0;
  while (std::getline(lines, line)) {
    ASSERT_TRUE(std::regex_match(line, line_pattern)) << line;
    ++count;
  }
  EXPECT_EQ(count, 8u * 300u);
}

}  // namespace
