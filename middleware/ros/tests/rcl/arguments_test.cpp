// Command-line arguments as init sees them: what is accepted, what is
// rejected and with which exception and text.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rcl/rcl.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/utilities.hpp"

namespace
{

using rclcpp::exceptions::RCLErrorBase;
using rclcpp::exceptions::RCLInvalidROSArgsError;
using rclcpp::exceptions::UnknownROSArgsError;

// Initialises a fresh context with "prog --ros-args <ros_args...>".
void init_with_ros_args(const std::vector<std::string> & ros_args)
{
  // argv holds pointers into ros_args' strings. They stay valid because ros_args outlives the init
  // call.
  std::vector<const char *> argv{"prog", "--ros-args"};
  for (const auto & arg : ros_args) {
    argv.push_back(arg.c_str());
  }
  // A fresh context for every call, so one case leaves no state for the next. shutdown is reached
  // only when init did not throw.
  auto context = std::make_shared<rclcpp::Context>();
  context->init(static_cast<int>(argv.size()), argv.data());
  context->shutdown("test done");
}

struct RejectedCase
{
  std::vector<std::string> ros_args;
  std::string what;  // after "failed to initialize rcl: "
};

class RejectedArguments : public ::testing::TestWithParam<RejectedCase>
{
};

TEST_P(RejectedArguments, ThrowInvalidRosArgsWithTheRclText)
{
  const RejectedCase & c = GetParam();
  try {
    // init is expected to throw. FAIL records the failure and ends the test if it returns
    // normally.
    init_with_ros_args(c.ros_args);
    FAIL() << "init accepted the arguments";
  } catch (const RCLInvalidROSArgsError & e) {
    // Exact equality of the whole text, so every rcl source-location suffix in the expected string
    // must match as well.
    EXPECT_EQ(std::string(e.what()), "failed to initialize rcl: " + c.what);
    EXPECT_EQ(e.ret, rclcpp::exceptions::RCL_RET_INVALID_ROS_ARGS);
    // The exception must also be catchable as std::runtime_error.
    EXPECT_NE(dynamic_cast<const std::runtime_error *>(&e), nullptr);
  }
}

// These suffixes are shared by several lexer cases. Each is appended between the parser's message
// and the arguments.c location.
const char kLookahead239[] = ", at ./src/rcl/lexer_lookahead.c:239";
const char kLookahead244[] = ", at ./src/rcl/lexer_lookahead.c:244";

// Each RejectedCase becomes one test instance. Its ros_args are placed after "prog --ros-args".
INSTANTIATE_TEST_SUITE_P(
  Malformed, RejectedArguments,
  ::testing::Values(
    RejectedCase{
      {"-r", "foo"},
      std::string("Couldn't parse remap rule: '-r foo'. Error: Expected lexeme type (19) not "
                  "found, search ended at index 3") +
        kLookahead239 + ", at ./src/rcl/arguments.c:380"},
    RejectedCase{
      {"-r"},
      "Couldn't parse trailing -r flag. No remap rule found., at ./src/rcl/arguments.c:384"},
    RejectedCase{
      {"--remap", "a:=b:=c"},
      std::string("Couldn't parse remap rule: '--remap a:=b:=c'. Error: Expected lexeme type 19, "
                  "got 8 at index 4") +
        kLookahead244 + ", at ./src/rcl/arguments.c:380"},
    RejectedCase{
      {"-r", "__ns:=relative"},
      std::string("Couldn't parse remap rule: '-r __ns:=relative'. Error: Expected lexeme type "
                  "19, got 18 at index 6") +
        kLookahead244 + ", at ./src/rcl/arguments.c:380"},
    RejectedCase{
      {"-r", "__node:=1bad"},
      std::string("Couldn't parse remap rule: '-r __node:=1bad'. Error: Expected lexeme type "
                  "(18) not found, search ended at index 8") +
        kLookahead239 + ", at ./src/rcl/arguments.c:380"},
    // The flag takes the next argument whatever it is, even the scope end.
    RejectedCase{
      {"-r", "--"},
      "Couldn't parse remap rule: '-r --'. Error: Expecting token or wildcard, at "
      "./src/rcl/arguments.c:1222, at ./src/rcl/arguments.c:380"},
    RejectedCase{
      {"-r", "foo:=bar", "-r", "*:=x"},
      "Couldn't parse remap rule: '-r *:=x'. Error: Wildcard '*' is not implemented, at "
      "./src/rcl/arguments.c:1216, at ./src/rcl/arguments.c:380"},
    RejectedCase{
      {"-p", "foo"},
      std::string("Couldn't parse parameter override rule: '-p foo'. Error: Expected lexeme type "
                  "(22) not found, search ended at index 3") +
        kLookahead239 + ", at ./src/rcl/arguments.c:352"},
    RejectedCase{
      {"--param"},
      "Couldn't parse trailing --param flag. No parameter override rule found., at "
      "./src/rcl/arguments.c:356"},
    RejectedCase{
      {"--params-file", "/nonexistent/params.yaml"},
      "Couldn't parse params file: '--params-file /nonexistent/params.yaml'. Error: Error "
      "opening YAML file, at ./src/parser.c:271, at ./src/rcl/arguments.c:415"},
    RejectedCase{
      {"--params-file"},
      "Couldn't parse trailing --params-file flag. No file path provided., at "
      "./src/rcl/arguments.c:419"},
    RejectedCase{
      {"--log-level", "verbose"},
      "Couldn't parse log level: '--log-level verbose'. Error: Argument does not use a valid "
      "severity level, at ./src/rcl/arguments.c:1858, at ./src/rcl/arguments.c:441"},
    RejectedCase{
      {"--log-level", "warning"},
      "Couldn't parse log level: '--log-level warning'. Error: Argument does not use a valid "
      "severity level, at ./src/rcl/arguments.c:1858, at ./src/rcl/arguments.c:441"},
    RejectedCase{
      {"--log-level", ":=debug"},
      "Couldn't parse log level: '--log-level :=debug'. Error: Argument has an invalid logger "
      "item that name is empty, at ./src/rcl/arguments.c:1806, at ./src/rcl/arguments.c:441"},
    RejectedCase{
      {"--log-level", "my.node:=loud"},
      "Couldn't parse log level: '--log-level my.node:=loud'. Error: Argument does not use a "
      "valid severity level, at ./src/rcl/arguments.c:1858, at ./src/rcl/arguments.c:441"},
    RejectedCase{
      {"--log-level"},
      "Couldn't parse trailing log level flag: '--log-level'. No log level provided., at "
      "./src/rcl/arguments.c:445"},
    RejectedCase{
      {"--log-file-name"},
      "Couldn't parse trailing --log-file-name flag. No string prefix provided., at "
      "./src/rcl/arguments.c:480"},
    RejectedCase{
      {"--log-config-file"},
      "Couldn't parse trailing --log-config-file flag. No file path provided., at "
      "./src/rcl/arguments.c:515"},
    RejectedCase{
      {"-e"},
      "Couldn't parse trailing -e flag. No enclave path provided., at ./src/rcl/arguments.c:550"}));

TEST(UnknownArguments, AreCollectedPerTokenAndThrownAfterParsing)
{
  try {
    // "--" closes the ROS scope, so "--bar" counts as a non-ROS argument and is not reported. The
    // two unknown flags are collected in order and reported together.
    init_with_ros_args({"--foo", "-x", "--", "--bar"});
    FAIL() << "init accepted unknown ROS arguments";
  } catch (const UnknownROSArgsError & e) {
    EXPECT_STREQ(e.what(), "found unknown ROS arguments: '--foo', '-x'");
    EXPECT_EQ(e.unknown_ros_args, (std::vector<std::string>{"--foo", "-x"}));
    // Not one of the rcl error types.
    EXPECT_EQ(dynamic_cast<const RCLErrorBase *>(&e), nullptr);
  }
}

TEST(UnknownArguments, FailedInitLeavesTheContextUninitialised)
{
  auto context = std::make_shared<rclcpp::Context>();
  // Inside the scope a bare "name:=value" with no -r or -p is an unknown ROS argument, not a rule.
  const char * argv[] = {"prog", "--ros-args", "use_rviz:=False"};
  EXPECT_THROW(context->init(3, argv), UnknownROSArgsError);
  EXPECT_FALSE(context->is_valid());
  // After the failed init there is no rcl context left behind.
  EXPECT_EQ(context->get_rcl_context(), nullptr);
  // And it can be initialised afterwards.
  const char * good[] = {"prog"};
  // The same context object accepts a later successful init.
  context->init(1, good);
  EXPECT_TRUE(context->is_valid());
  context->shutdown("test done");
  // A failed re-init drops what the earlier run left.
  EXPECT_THROW(context->init(3, argv), UnknownROSArgsError);
  // After a successful init and shutdown, a failed re-init resets the rcl context to null.
  EXPECT_EQ(context->get_rcl_context(), nullptr);
}

TEST(ParseErrors, LogTheGlobalArgumentFailureOnStderr)
{
  ::testing::internal::CaptureStderr();
  // Stderr is captured before the throwing call. Reading it back after the call ends the capture.
  EXPECT_THROW(init_with_ros_args({"-r", "foo"}), RCLInvalidROSArgsError);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The two fragments are checked separately, so the part between them is not checked.
  EXPECT_NE(err.find("[ERROR] ["), std::string::npos) << err;
  EXPECT_NE(err.find("] [rcl]: Failed to parse global arguments\n"), std::string::npos) << err;
}

TEST(ParseArguments, KeepsEveryKindOfRuleInOrder)
{
  // A single argv with every rule kind, two --ros-args scopes, and non-ROS arguments before,
  // between and after them.
  const qz_rcl::ParsedArguments parsed = qz_rcl::parse_arguments(
    {"prog",
     "first",
     "--ros-args",
     "-r",
     "talker:chatter:=talk",
     "--remap",
     "rostopic://a:=/b",
     "-r",
     "rosservice://~/srv:=other",
     "-r",
     "__node:=renamed",
     "-r",
     "talker:__ns:=/x/y",
     "--log-level",
     "warn",
     "--log-level",
     "my.node:=DEBUG",
     "--log-level",
     "my.node:=Error",
     "-p",
     "a.b:=3",
     "-p",
     "talker:use_sim_time:=true",
     "-e",
     "/enclave",
     "--disable-stdout-logs",
     "--disable-rosout-logs",
     "--enable-external-lib-logs",
     "--ros-args",  // repeated inside a scope: ignored
     "--",
     "after",
     "--ros-args",
     "--log-file-name",
     "prefix",
     "--log-config-file",
     "cfg.yaml"});

  using K = qz_rcl::RemapKind;
  ASSERT_EQ(parsed.remap_rules.size(), 5u);
  const auto & r = parsed.remap_rules;
  EXPECT_EQ(
    (std::tuple{r[0].kind, r[0].node_name, r[0].match, r[0].replacement}),
    (std::tuple{
      K::TopicOrService, std::string("talker"), std::string("chatter"), std::string("talk")}));
  EXPECT_EQ(
    (std::tuple{r[1].kind, r[1].match, r[1].replacement}),
    (std::tuple{K::Topic, std::string("a"), std::string("/b")}));
  EXPECT_EQ(
    (std::tuple{r[2].kind, r[2].match, r[2].replacement}),
    (std::tuple{K::Service, std::string("~/srv"), std::string("other")}));
  // __node with no node prefix leaves node_name empty.
  EXPECT_EQ(
    (std::tuple{r[3].kind, r[3].node_name, r[3].replacement}),
    (std::tuple{K::NodeName, std::string(), std::string("renamed")}));
  EXPECT_EQ(
    (std::tuple{r[4].kind, r[4].node_name, r[4].replacement}),
    (std::tuple{K::Namespace, std::string("talker"), std::string("/x/y")}));

  // A bare level sets the default. my.node is set twice, first with DEBUG and then with Error,
  // which shows that level names are case-insensitive.
  EXPECT_EQ(parsed.default_log_level, qz_rcl::LogSeverity::Warn);
  ASSERT_EQ(parsed.logger_levels.size(), 1u);  // the last setting per logger wins
  EXPECT_EQ(parsed.logger_levels[0].logger_name, "my.node");
  EXPECT_EQ(parsed.logger_levels[0].level, qz_rcl::LogSeverity::Error);

  ASSERT_EQ(parsed.parameter_overrides.size(), 2u);
  EXPECT_EQ(parsed.parameter_overrides[0].name, "a.b");
  EXPECT_EQ(parsed.parameter_overrides[0].value, "3");
  // The second override's value is not checked.
  EXPECT_EQ(parsed.parameter_overrides[1].node_name, "talker");
  EXPECT_EQ(parsed.parameter_overrides[1].name, "use_sim_time");

  EXPECT_EQ(parsed.enclave, "/enclave");
  EXPECT_EQ(parsed.log_file_name_prefix, "prefix");
  EXPECT_EQ(parsed.log_config_file, "cfg.yaml");
  EXPECT_FALSE(parsed.log_stdout_enabled);
  EXPECT_FALSE(parsed.log_rosout_enabled);
  EXPECT_TRUE(parsed.log_external_lib_enabled);
  EXPECT_TRUE(parsed.unparsed_ros_args.empty());
  // The program name and the arguments outside every scope are kept, in order. The repeated
  // --ros-args, the "--" and every rule are dropped.
  EXPECT_EQ(parsed.non_ros_args, (std::vector<std::string>{"prog", "first", "after"}));
}

TEST(ParseArguments, LoggerNamesMayHoldAnyCharacters)
{
  // The name part of "--log-level name:=level" is taken as written.
  const auto parsed = qz_rcl::parse_arguments(
    {"prog", "--ros-args", "--log-level", "my-node/x:=info", "--log-level", "ERROR"});
  // The named level sets only that logger. The bare uppercase ERROR sets the default.
  ASSERT_EQ(parsed.logger_levels.size(), 1u);
  EXPECT_EQ(parsed.logger_levels[0].logger_name, "my-node/x");
  EXPECT_EQ(parsed.logger_levels[0].level, qz_rcl::LogSeverity::Info);
  EXPECT_EQ(parsed.default_log_level, qz_rcl::LogSeverity::Error);
}

TEST(ParseArguments, BareRemapRuleOutsideScopeIsAppliedWithAWarning)
{
  ::testing::internal::CaptureStderr();
  // Outside any scope, a bare rule is still taken as a remap, removed from non_ros_args, and
  // reported with a warning.
  const auto parsed = qz_rcl::parse_arguments({"/usr/bin/prog", "chatter:=talk", "other"});
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(parsed.remap_rules.size(), 1u);
  EXPECT_EQ(parsed.remap_rules[0].match, "chatter");
  EXPECT_EQ(parsed.non_ros_args, (std::vector<std::string>{"/usr/bin/prog", "other"}));
  EXPECT_NE(err.find("[WARN] ["), std::string::npos);
  EXPECT_NE(
    err.find("] [rcl]: Found remap rule 'chatter:=talk'. This syntax is deprecated. "
             "Use '--ros-args --remap chatter:=talk' instead.\n"),
    std::string::npos)
    << err;
}

TEST(RemoveRosArguments, ReturnsTheNonRosArgumentsAndStillRejectsBadValues)
{
  const char * argv[] = {"prog", "a", "--ros-args", "-r", "x:=y", "--unknown", "--", "b"};
  // Here "--unknown" is dropped without an exception, unlike at init.
  EXPECT_EQ(rclcpp::remove_ros_arguments(8, argv), (std::vector<std::string>{"prog", "a", "b"}));
  const char * bad[] = {"prog", "--ros-args", "-r"};
  try {
    // A trailing -r with no rule still throws, with the prefix "failed to parse arguments: ".
    rclcpp::remove_ros_arguments(3, bad);
    FAIL();
  } catch (const RCLInvalidROSArgsError & e) {
    // rfind with position 0 returns 0 only when the text starts with the given prefix.
    EXPECT_EQ(
      std::string(e.what()).rfind("failed to parse arguments: Couldn't parse trailing -r", 0), 0u)
      << e.what();
  }
}

TEST(NodeArguments, UseTheirOwnPrefixAndRejectUnknownOnes)
{
  try {
    // Node arguments use the same "failed to parse arguments: " prefix as remove_ros_arguments.
    qz_rcl::parse_node_arguments({"--ros-args", "-p"});
    FAIL();
  } catch (const RCLInvalidROSArgsError & e) {
    EXPECT_STREQ(
      e.what(),
      "failed to parse arguments: Couldn't parse trailing -p flag. No "
      "parameter override rule found., at ./src/rcl/arguments.c:356");
  }
  // An unrecognised flag in node arguments throws UnknownROSArgsError, not RCLInvalidROSArgsError.
  EXPECT_THROW(qz_rcl::parse_node_arguments({"--ros-args", "--qos-override"}), UnknownROSArgsError);
}

}  // namespace

namespace
{

// Any text as a rule value or a name is either accepted or rejected with an
// exception of the documented kinds: never a crash, a hang or anything else.
TEST(ArbitraryInput, IsAcceptedOrRejectedCleanly)
{
  // The alphabet mixes rule syntax, flag letters, spaces and bytes outside printable ASCII.
  const std::string alphabet = "ab_Z09/~:=.*{}\\-r os t p ic_ \xc3\xa9\x01";
  // A fixed seed makes every run generate the same 3000 strings.
  std::mt19937 random(20261216);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Lengths run from 0 to 15, so empty text is included.
    const int length = static_cast<int>(random() % 16);
    for (int i = 0; i < length; ++i) {
      text += alphabet[random() % alphabet.size()];
    }
    for (const char * flag : {"-r", "-p", "--log-level"}) {
      try {
        // The text appears both as a non-ROS argument and as the flag's value. Only
        // RCLInvalidROSArgsError is caught, so any other exception fails the test.
        qz_rcl::parse_arguments({"prog", text, "--ros-args", flag, text});
      } catch (const RCLInvalidROSArgsError &) {
      }
    }
    try {
      // The node is resolved as "n" in "/a", and the text is then resolved as a topic name.
      // NameValidationError counts as rejection. Any other runtime_error passes only if its text
      // equals the string below.
      const auto node = qz_rcl::resolve_node_names("n", "/a", nullptr, nullptr);
      qz_rcl::resolve_topic_name(text, node, nullptr, nullptr);
    } catch (const rclcpp::exceptions::NameValidationError &) {
    } catch (const std::runtime_error & e) {
      EXPECT_STREQ(e.what(), "topic name unexpectedly valid") << text;
    }
  }
}

}  // namespace
