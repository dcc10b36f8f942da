// What differs between the jazzy and lyrical builds, run against each:
// SIGINT/SIGTERM handling and its log line, the {short_file_name} token and
// the deprecated ROS_LOCALHOST_ONLY. The signal cases run the test child.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "qz_test_support/child_process.hpp"
#include "rcl/console_format.hpp"
#include "rcl/rcl.hpp"

namespace
{

constexpr bool kLyrical = QZ_TEST_LYRICAL != 0;

using qz_test_support::ChildProcess;
using qz_test_support::ExitStatus;

std::string signal_line(int signum)
{
  if (kLyrical) {
    return "] [rclcpp]: signal_handler(signum=" + std::to_string(signum) + ")\n";
  }
  return "] [rclcpp]: signal_handler(SIGINT/SIGTERM)\n";
}

const std::map<std::string, std::optional<std::string>> kPlainConsole{
  {"RCUTILS_LOGGING_USE_STDOUT", std::nullopt},
  {"RCUTILS_CONSOLE_OUTPUT_FORMAT", std::nullopt},
  {"RCUTILS_COLORIZED_OUTPUT", std::nullopt}};

class SignalShutdown : public ::testing::TestWithParam<int>
{
};

TEST_P(SignalShutdown, ShutsDownAndTheProgramDecidesWhenToExit)
{
  const int signum = GetParam();
  ChildProcess child(QZ_RCL_TEST_CHILD, {"wait-for-signal"}, kPlainConsole);
  ASSERT_TRUE(child.wait_stdout("ready\n"));
  child.send_signal(signum);

  // The context is shut down, the program's wait returns, and it lives on.
  ASSERT_TRUE(child.wait_stdout("loop returned ok=0\n")) << child.err();
  ASSERT_TRUE(child.wait_stderr(signal_line(signum))) << child.err();
  EXPECT_TRUE(std::regex_search(
    child.err(), std::regex(R"(\[INFO\] \[\d{10}\.\d{9}\] \[rclcpp\]: signal_handler)")))
    << child.err();

  // A second signal before the program's own shutdown is logged again and
  // otherwise ignored.
  child.send_signal(signum);
  ASSERT_TRUE(child.wait_stderr_count(signal_line(signum), 2)) << child.err();

  // The program's shutdown: already shut down, so false; it restores the
  // default dispositions, and the program exits with its own code.
  child.write_line("go");
  ASSERT_TRUE(child.wait_stdout("shutdown=0\n"));
  child.write_line("exit");
  const ExitStatus status = child.wait_exit();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 3) << child.err();
}

INSTANTIATE_TEST_SUITE_P(
  Signals, SignalShutdown, ::testing::Values(SIGINT, SIGTERM),
  [](const ::testing::TestParamInfo<int> & info) {
    return info.param == SIGINT ? std::string("SIGINT") : std::string("SIGTERM");
  });

TEST(SignalShutdown, AfterTheProgramsShutdownASignalHasItsDefaultEffect)
{
  ChildProcess child(QZ_RCL_TEST_CHILD, {"wait-for-signal"}, kPlainConsole);
  ASSERT_TRUE(child.wait_stdout("ready\n"));
  child.send_signal(SIGTERM);
  ASSERT_TRUE(child.wait_stdout("loop returned ok=0\n"));
  child.write_line("go");
  ASSERT_TRUE(child.wait_stdout("shutdown=0\n"));
  child.send_signal(SIGINT);
  // Its input stays open: only the signal can end it.
  const ExitStatus status = child.wait_exit(false);
  EXPECT_TRUE(status.signaled);
  EXPECT_EQ(status.signal, SIGINT);
}

TEST(SignalShutdown, ContextsThatOptOutStayValid)
{
  ChildProcess child(QZ_RCL_TEST_CHILD, {"ignore-signal"}, kPlainConsole);
  ASSERT_TRUE(child.wait_stdout("ready\n"));
  child.send_signal(SIGINT);
  ASSERT_TRUE(child.wait_stderr(signal_line(SIGINT))) << child.err();
  child.write_line("check");
  ASSERT_TRUE(child.wait_stdout("ok=1\n"));
  const ExitStatus status = child.wait_exit();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0) << child.err();
}

TEST(SignalShutdown, FailedInitInstallsNoHandler)
{
  // The program reports the exception and exits 1; nothing keeps it alive.
  ChildProcess child(QZ_RCL_TEST_CHILD, {"init", "--ros-args", "--bogus"}, kPlainConsole);
  const ExitStatus status = child.wait_exit();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 1) << child.err();
  EXPECT_NE(
    child.err().find("Exception: found unknown ROS arguments: '--bogus'\n"), std::string::npos)
    << child.err();
}

TEST(ConsoleFormat, ShortFileNameToken)
{
  const qz_rcl::LogRecordLocation location{"f", "/src/pkg/talker.cpp", 7};
  const std::string line = qz_rcl::format_log_line(
    "{short_file_name}", &location, qz_rcl::LogSeverity::Info, "n", "m",
    std::chrono::system_clock::time_point{});
  EXPECT_EQ(line, kLyrical ? "talker.cpp" : "{short_file_name}");
}

TEST(InitEnvironment, DeprecatedLocalhostOnly)
{
  ::setenv("ROS_LOCALHOST_ONLY", "1", 1);
  ::unsetenv("ROS_AUTOMATIC_DISCOVERY_RANGE");
  ::testing::internal::CaptureStderr();
  auto context = std::make_shared<rclcpp::Context>();
  const char * argv[] = {"prog"};
  context->init(1, argv);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ::unsetenv("ROS_LOCALHOST_ONLY");
  if (kLyrical) {
    EXPECT_EQ(context->get_rcl_context()->discovery_range, qz_rcl::DiscoveryRange::Subnet);
    EXPECT_EQ(err, "");
  } else {
    EXPECT_EQ(context->get_rcl_context()->discovery_range, qz_rcl::DiscoveryRange::Localhost);
    EXPECT_NE(
      err.find("] [rcl]: ROS_LOCALHOST_ONLY is deprecated but still honored if it is "
               "enabled. Use ROS_AUTOMATIC_DISCOVERY_RANGE and ROS_STATIC_PEERS instead.\n"),
      std::string::npos)
      << err;
    EXPECT_NE(
      err.find("] [rcl]: 'localhost_only' is enabled, 'automatic_discovery_range' and "
               "'static_peers' will be ignored.\n"),
      std::string::npos)
      << err;
  }
  context->shutdown("test done");
}

}  // namespace
