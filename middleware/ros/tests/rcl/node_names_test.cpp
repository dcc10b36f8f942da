// Node name and namespace rules, the names derived from them, and __node /
// __ns remapping.
#include <gtest/gtest.h>

#include <string>

#include "rcl/rcl.hpp"

namespace
{

using rclcpp::exceptions::InvalidNamespaceError;
using rclcpp::exceptions::InvalidNodeNameError;

// One row of a name-validation table: the name to check, the expected error_msg (empty means the
// name must be accepted) and the expected invalid_index, which is read only for rejected rows.
struct NameCase
{
  std::string name;
  std::string message;  // empty: valid
  std::size_t index;
};

class NodeNameRules : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(NodeNameRules, RejectWithMessageAndIndex)
{
  const NameCase & c = GetParam();
  // Rows with no message must resolve without any exception, and their index field is ignored.
  if (c.message.empty()) {
    EXPECT_NO_THROW(qz_rcl::resolve_node_names(c.name, "/", nullptr, nullptr));
    return;
  }
  try {
    qz_rcl::resolve_node_names(c.name, "/", nullptr, nullptr);
    FAIL() << "accepted '" << c.name << "'";
  } catch (const InvalidNodeNameError & e) {
    EXPECT_EQ(e.error_msg, c.message);
    EXPECT_EQ(e.invalid_index, c.index);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.name_type, "node name");
  }
}

// Bounds from these rows: 255 characters pass and 256 fail with index 254; a leading underscore
// passes; a leading digit fails at index 0; a '-', '.' or '/' is reported at its own position.
INSTANTIATE_TEST_SUITE_P(
  Table, NodeNameRules,
  ::testing::Values(
    NameCase{"talker_2", "", 0}, NameCase{"_hidden", "", 0}, NameCase{std::string(255, 'a'), "", 0},
    NameCase{"", "node name must not be empty", 0},
    NameCase{"my-node", "node name must not contain characters other than alphanumerics or '_'", 2},
    NameCase{"a.b", "node name must not contain characters other than alphanumerics or '_'", 1},
    NameCase{"ns/node", "node name must not contain characters other than alphanumerics or '_'", 2},
    // Bytes of UTF-8 text are never alphanumeric.
    NameCase{
      "nod\xc3\xa9", "node name must not contain characters other than alphanumerics or '_'", 3},
    // The character check comes before the leading-digit check.
    NameCase{"1a-b", "node name must not contain characters other than alphanumerics or '_'", 2},
    NameCase{"1abc", "node name must not start with a number", 0},
    NameCase{std::string(256, 'a'), "node name length should not exceed '255'", 254}));

TEST(NodeNameRules, WhatShowsTheNameAndACaret)
{
  try {
    qz_rcl::resolve_node_names("my-node", "/", nullptr, nullptr);
    FAIL();
  } catch (const InvalidNodeNameError & e) {
    // what() is "Invalid node name: ", the message and ':', then the name quoted on a line
    // indented by two spaces, then a caret line. The indent and quote take three columns, so index
    // 2 puts the caret after five spaces.
    EXPECT_STREQ(
      e.what(),
      "Invalid node name: node name must not contain characters other than alphanumerics or "
      "'_':\n  'my-node'\n     ^\n");
    // The error must also be a std::invalid_argument, so callers catching that standard type still
    // catch it.
    EXPECT_NE(dynamic_cast<const std::invalid_argument *>(&e), nullptr);
  }
}

class NamespaceRules : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(NamespaceRules, RejectTheNamespaceAsWritten)
{
  const NameCase & c = GetParam();
  if (c.message.empty()) {
    EXPECT_NO_THROW(qz_rcl::resolve_node_names("n", c.name, nullptr, nullptr)) << c.name;
    return;
  }
  try {
    qz_rcl::resolve_node_names("n", c.name, nullptr, nullptr);
    FAIL() << "accepted '" << c.name << "'";
  } catch (const InvalidNamespaceError & e) {
    EXPECT_EQ(e.error_msg, c.message);
    EXPECT_EQ(e.invalid_index, c.index);
    EXPECT_EQ(e.name, c.name);
  }
}

// Bounds from these rows: the empty string and '/' are accepted; '/' plus 244 characters passes,
// and one more fails at index 244; 'robot/' is refused as relative, not for its trailing slash;
// for '/ns//x' the index points at the second slash of the pair.
INSTANTIATE_TEST_SUITE_P(
  Table, NamespaceRules,
  ::testing::Values(
    NameCase{"", "", 0}, NameCase{"/", "", 0}, NameCase{"robot", "", 0},
    NameCase{"/a/b_c/d1", "", 0}, NameCase{"/" + std::string(244, 'a'), "", 0},
    // A relative namespace is made absolute before it is checked, but a
    // failure is reported against the text as given.
    NameCase{"ns//x", "namespace must be absolute, it must lead with a '/'", 0},
    NameCase{"robot/", "namespace must be absolute, it must lead with a '/'", 0},
    NameCase{"/ns//x", "namespace must not contain repeated '/'", 4},
    NameCase{"/a/", "namespace must not end with a '/', unless only a '/'", 2},
    NameCase{
      "/a b", "namespace must not contain characters other than alphanumerics, '_', or '/'", 2},
    NameCase{
      "/a/~", "namespace must not contain characters other than alphanumerics, '_', or '/'", 3},
    NameCase{"/a/1b", "namespace must not have a token that starts with a number", 3},
    // The limit's macro name is what gets printed.
    NameCase{
      "/" + std::string(245, 'a'), "namespace should not exceed 'RMW_NAMESPACE_MAX_NAME_LENGTH'",
      244}));

// The fully qualified name joins namespace and node name with one '/'. Both '' and '/' give
// '/talker', and a relative namespace gains a leading '/'. The logger name drops the leading '/'
// and turns each remaining '/' into '.'.
TEST(NodeNames, FullyQualifiedAndLoggerNames)
{
  struct Case
  {
    std::string ns, fqn, logger;
  };
  for (const Case & c :
       {Case{"", "/talker", "talker"}, Case{"/", "/talker", "talker"},
        Case{"robot", "/robot/talker", "robot.talker"},
        Case{"/a/b", "/a/b/talker", "a.b.talker"}}) {
    const qz_rcl::NodeNames names = qz_rcl::resolve_node_names("talker", c.ns, nullptr, nullptr);
    EXPECT_EQ(names.fully_qualified_name, c.fqn) << c.ns;
    EXPECT_EQ(names.logger_name, c.logger) << c.ns;
  }
}

TEST(NodeNames, RemapRulesApplyInOrderLocalFirst)
{
  // Traced through the rules: 'other:' is skipped, 'talker:__node' renames the node to speaker,
  // and no later __node rule is consulted after that match. Only 'speaker:__ns' matches the new
  // name, which gives '/robot'.
  const qz_rcl::ParsedArguments global = qz_rcl::parse_arguments(
    {"prog", "--ros-args", "-r", "other:__node:=not_me",  // scoped to another node
     "-r", "talker:__node:=speaker", "-r",
     "__node:=ignored",               // a later rule never overrides an earlier match
     "-r", "talker:__ns:=/wrong",     // __ns scopes see the remapped name...
     "-r", "speaker:__ns:=/robot"});  // ...which is "speaker"
  const qz_rcl::NodeNames names = qz_rcl::resolve_node_names("talker", "/", nullptr, &global);
  EXPECT_EQ(names.name, "speaker");
  EXPECT_EQ(names.namespace_, "/robot");
  EXPECT_EQ(names.fully_qualified_name, "/robot/speaker");
  EXPECT_EQ(names.logger_name, "robot.speaker");

  const qz_rcl::ParsedArguments local =
    qz_rcl::parse_arguments({"--ros-args", "-r", "__node:=local_name"});
  // A local rule is consulted before the global ones, so 'local_name' wins over the global
  // 'speaker'.
  EXPECT_EQ(qz_rcl::resolve_node_names("talker", "/", &local, &global).name, "local_name");
  // Without global arguments only the node's own rules count.
  EXPECT_EQ(qz_rcl::resolve_node_names("talker", "/", &local, nullptr).namespace_, "/");
}

TEST(NodeNames, RemappedValuesAreNotRevalidated)
{
  // The remap grammar accepts a trailing slash in a namespace; rcl takes it.
  const auto global = qz_rcl::parse_arguments({"prog", "--ros-args", "-r", "__ns:=/a/"});
  // The same '/a/' given directly is rejected by the namespace rules above. Taken from a remap, it
  // is kept as is, and joining it to the name adds no second '/'.
  const auto names = qz_rcl::resolve_node_names("n", "/", nullptr, &global);
  EXPECT_EQ(names.namespace_, "/a/");
  EXPECT_EQ(names.fully_qualified_name, "/a/n");
}

TEST(GuardConditionContext, BeforeInitAndAfterShutdown)
{
  // A freshly constructed context is refused until init() and again after shutdown(), and the two
  // states throw different exception types.
  auto context = std::make_shared<rclcpp::Context>();
  try {
    qz_rcl::check_context_for_guard_condition(context.get(), "failed to create guard condition");
    FAIL();
  } catch (const rclcpp::exceptions::RCLInvalidArgument & e) {
    // what() is the caller's prefix, ': ', the rcl message, then ', at ' and a source location.
    EXPECT_STREQ(
      e.what(),
      "failed to create guard condition: context argument is null, at "
      "./src/rcl/guard_condition.c:65");
  }
  const char * argv[] = {"prog"};
  context->init(1, argv);
  EXPECT_NO_THROW(
    qz_rcl::check_context_for_guard_condition(context.get(), "failed to create guard condition"));
  context->shutdown("test done");
  try {
    qz_rcl::check_context_for_guard_condition(context.get(), "failed to create guard condition");
    FAIL();
  } catch (const rclcpp::exceptions::RCLError & e) {
    EXPECT_STREQ(
      e.what(),
      "failed to create guard condition: the given context is not valid, "
      "either rcl_init() was not called or rcl_shutdown() was called., at "
      "./src/rcl/guard_condition.c:67");
  }
}

}  // namespace
