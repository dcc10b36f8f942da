// The shared test support itself: hex text both ways, and the child-process
// runner's output, input, environment and exit statuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "qz_test_support/child_process.hpp"
#include "qz_test_support/hex.hpp"

namespace {

using qz_test_support::ChildProcess;
using qz_test_support::from_hex;
using qz_test_support::HexStyle;
using qz_test_support::to_hex;

TEST(Hex, EncodesInEveryStyleAndDecodesBack) {
  const std::string bytes("\x00\x0a\xff\x7f", 4);
  struct Case {
    HexStyle style;
    const char* text;
  };
  const Case cases[] = {
      {{}, "00 0A FF 7F"},
      {{.upper_case = false, .spaced = false}, "000aff7f"},
      {{.upper_case = true, .spaced = false}, "000AFF7F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(to_hex(bytes, c.style), c.text);
    EXPECT_EQ(from_hex(c.text), bytes);
  }
  EXPECT_EQ(to_hex(""), "");
  EXPECT_EQ(from_hex(" 0a\n0B\t"), std::string("\x0a\x0b"));
}

TEST(Hex, RefusesWhatIsNotWholeBytesOfHexDigits) {
  for (const char* text : {"0", "0A 1", "0G", "0x0A", "0A-0B"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(from_hex(text), std::invalid_argument);
  }
}

TEST(ChildProcess, ReportsOutputAndExitCode) {
  ChildProcess child("/bin/sh",
                     {"-c", "echo ready; echo oops >&2; read line; echo \"got $line\"; exit 3"});
  EXPECT_TRUE(child.wait_stdout("ready\n"));
  EXPECT_TRUE(child.wait_stderr("oops"));
  EXPECT_FALSE(child.exited());
  child.write_line("ping");
  const auto status = child.wait_exit();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 3);
  EXPECT_EQ(child.out(), "ready\ngot ping\n");
  EXPECT_FALSE(child.wait_stdout("never printed"));
}

TEST(ChildProcess, EnvironmentOverridesAndRemovals) {
  ::setenv("QZ_TEST_SUPPORT_KEPT", "kept", 1);
  ::setenv("QZ_TEST_SUPPORT_GONE", "present", 1);
  ChildProcess child(
      "/bin/sh",
      {"-c", "echo \"$QZ_TEST_SUPPORT_KEPT $QZ_TEST_SUPPORT_SET ${QZ_TEST_SUPPORT_GONE-unset}\""},
      {{"QZ_TEST_SUPPORT_SET", "set"}, {"QZ_TEST_SUPPORT_GONE", std::nullopt}});
  EXPECT_TRUE(child.wait_exit().exited);
  EXPECT_EQ(child.out(), "kept set unset\n");
}

TEST(ChildProcess, SeesASignalledChildEndWithoutWaitingForIt) {
  ChildProcess child("/bin/sh", {"-c", "echo ready; exec sleep 60"});
  ASSERT_TRUE(child.wait_stdout("ready"));
  child.send_signal(SIGTERM);
  for (int i = 0; i < 2000 && !child.exited(); ++i) ::usleep(5000);  // generous: only a hang fails
  ASSERT_TRUE(child.exited());
  const auto status = child.wait_exit();
  EXPECT_TRUE(status.signaled);
  EXPECT_EQ(status.signal, SIGTERM);
}

TEST(ChildProcess, ProgramThatCannotStartThrows) {
  EXPECT_THROW(ChildProcess("/nonexistent/program", {}), std::runtime_error);
}

}  // namespace
