// The shared test support itself: hex text both ways, the check of log
// floods, and the child-process runner's output, input, environment and exit
// statuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "qz_test_support/child_process.hpp"
#include "qz_test_support/flood.hpp"
#include "qz_test_support/hex.hpp"

namespace {

using qz_test_support::ChildProcess;
using qz_test_support::from_hex;
using qz_test_support::HexStyle;
using qz_test_support::to_hex;

// The bytes include 0x00 and 0xFF, so a zero byte that is dropped or a high byte that is
// sign-extended would fail. Each style's text must also decode back, lowercase and unspaced forms
// included.
TEST(Hex, EncodesInEveryStyleAndDecodesBack) {
  // The explicit length 4 keeps the leading NUL in the string.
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
  // "0" and "0A 1" leave an odd digit over, "0G" and "0x0A" hold a non-hex letter, and "0A-0B"
  // holds a dash.
  for (const char* text : {"0", "0A 1", "0G", "0x0A", "0A-0B"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(from_hex(text), std::invalid_argument);
  }
}

// The shell blocks on read, so exited() is still false until write_line supplies the line, and
// "got ping" proves the line arrived. After wait_exit the stream has ended, so the last wait
// returns false instead of blocking.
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

// A set override wins. The nullopt removes GONE, so ${...-unset} prints its fallback, and KEPT
// passes through unchanged.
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
  // exec makes sleep the waited-for process itself, so SIGTERM reaches it and not a shell.
  ChildProcess child("/bin/sh", {"-c", "echo ready; exec sleep 60"});
  ASSERT_TRUE(child.wait_stdout("ready"));
  child.send_signal(SIGTERM);
  // At most 2000 polls of 5 ms each, about 10 s.
  for (int i = 0; i < 2000 && !child.exited(); ++i) ::usleep(5000);  // generous: only a hang fails
  ASSERT_TRUE(child.exited());
  const auto status = child.wait_exit();
  EXPECT_TRUE(status.signaled);
  EXPECT_EQ(status.signal, SIGTERM);
}

TEST(ChildProcess, ProgramThatCannotStartThrows) {
  // The throw comes from the failed spawn, before any reader thread starts.
  EXPECT_THROW(ChildProcess("/nonexistent/program", {}), std::runtime_error);
}

// The flood check must refuse every way a bounded log can go wrong, or the
// tests that use it would pass whatever the logs write.
TEST(Flood, AcceptsOnlyABoundedFloodWithTheRightSummary) {
  using namespace std::chrono_literals;
  const qz_test_support::Flood flood{.sent = 100, .line = "bad", .summary = "{} more bad"};
  std::string five;
  for (int i = 0; i < 5; ++i) five += "bad\n";
  struct Case {
    const char* name;
    std::string written;
    std::chrono::steady_clock::duration lasted;
    bool accepted;
  };
  // With 100 sent and per_second 5, one second begun allows 5 copies and 1500 ms allows 10. Ten
  // copies in 10 ms, a count off by one, a missing or doubled summary, empty output and a foreign
  // first line must each be refused.
  const Case cases[] = {
      {"bounded", five + "95 more bad\n", 10ms, true},
      {"two seconds begun", five + five + "90 more bad\n", 1500ms, true},
      {"too many for the time", five + five + "90 more bad\n", 10ms, false},
      {"count wrong", five + "94 more bad\n", 10ms, false},
      {"summary missing", five, 10ms, false},
      {"two summaries", five + "95 more bad\n95 more bad\n", 10ms, false},
      {"nothing written", "", 10ms, false},
      {"another line first", "other\n" + five + "95 more bad\n", 10ms, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qz_test_support::check_flood(c.written, flood, c.lasted).empty(), c.accepted);
  }
  // When all 3 are written nothing was left out, so no summary is due and even "0 more bad" is
  // refused.
  const qz_test_support::Flood few{.sent = 3, .line = "bad", .summary = "{} more bad"};
  EXPECT_EQ(qz_test_support::check_flood("bad\nbad\nbad\n", few, 10ms), "");
  EXPECT_NE(qz_test_support::check_flood("bad\nbad\nbad\n0 more bad\n", few, 10ms), "");
}

}  // namespace
