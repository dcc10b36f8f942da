// Topic names: expansion against a node, the two levels of validation with
// the exception texts users see, and remapping.
#include <gtest/gtest.h>

#include <string>

#include "rcl/rcl.hpp"

namespace
{

using rclcpp::exceptions::InvalidServiceNameError;
using rclcpp::exceptions::InvalidTopicNameError;
using rclcpp::exceptions::NameValidationError;

// Every case uses a node named 'talker' in the given namespace, resolved with no remap rules, as
// the base for expansion.
qz_rcl::NodeNames node_in(const std::string & ns)
{
  return qz_rcl::resolve_node_names("talker", ns, nullptr, nullptr);
}

struct ExpansionCase
{
  std::string name;
  std::string ns;
  std::string expanded;
};

class TopicExpansion : public ::testing::TestWithParam<ExpansionCase>
{
};

TEST_P(TopicExpansion, ResolvesAgainstTheNode)
{
  const ExpansionCase & c = GetParam();
  EXPECT_EQ(qz_rcl::resolve_topic_name(c.name, node_in(c.ns), nullptr, nullptr), c.expanded);
}

// Traced rules: a relative name gets the namespace prefixed, and a leading '/' is kept. '~'
// becomes namespace plus node name, and {node}, {ns} and {namespace} are substituted wherever they
// occur. The root namespace adds no doubled '/', so '~/chatter' gives '/talker/chatter'.
INSTANTIATE_TEST_SUITE_P(
  Table, TopicExpansion,
  ::testing::Values(
    ExpansionCase{"chatter", "/", "/chatter"}, ExpansionCase{"chatter", "/robot", "/robot/chatter"},
    ExpansionCase{"/chatter", "/robot", "/chatter"},
    ExpansionCase{"a/b_c", "/robot", "/robot/a/b_c"}, ExpansionCase{"_hidden/x", "/", "/_hidden/x"},
    ExpansionCase{"~", "/robot", "/robot/talker"},
    ExpansionCase{"~/chatter", "/", "/talker/chatter"},
    ExpansionCase{"~/chatter", "/robot/a", "/robot/a/talker/chatter"},
    ExpansionCase{"{node}/data", "/robot", "/robot/talker/data"},
    ExpansionCase{"{ns}/data", "/robot", "/robot/data"},
    ExpansionCase{"/x/{node}/{node}", "/", "/x/talker/talker"},
    ExpansionCase{"{namespace}/{node}", "/a", "/a/talker"}));

struct InvalidCase
{
  std::string name;
  std::string ns;
  std::string what;
};

class InvalidTopicNames : public ::testing::TestWithParam<InvalidCase>
{
};

TEST_P(InvalidTopicNames, ThrowWithTheNameAndACaret)
{
  const InvalidCase & c = GetParam();
  try {
    qz_rcl::resolve_topic_name(c.name, node_in(c.ns), nullptr, nullptr);
    FAIL() << "accepted '" << c.name << "'";
  } catch (const InvalidTopicNameError & e) {
    EXPECT_EQ(std::string(e.what()), c.what);
    EXPECT_EQ(e.name_type, "topic name");
  }
}

// The caret column is three plus the index. The expanded '/a//b' has its caret after six spaces,
// at index 3, the second slash; '{namespace}/data' in '/' expands to '//data', which fails at
// index 1. The 300-character name is shown expanded, with the caret at index 246.
INSTANTIATE_TEST_SUITE_P(
  Table, InvalidTopicNames,
  ::testing::Values(
    // Full-name failures show the expanded name.
    InvalidCase{
      "a//b", "/",
      "Invalid topic name: topic name must not contain repeated '/':\n"
      "  '/a//b'\n      ^\n"},
    InvalidCase{
      "{namespace}/data", "/",
      "Invalid topic name: topic name must not contain "
      "repeated '/':\n  '//data'\n    ^\n"},
    // Input failures show the name as given.
    InvalidCase{"", "/", "Invalid topic name: topic name must not be empty string:\n  ''\n   ^\n"},
    InvalidCase{
      "chatter/", "/",
      "Invalid topic name: topic name must not end with a forward "
      "slash:\n  'chatter/'\n          ^\n"},
    InvalidCase{
      "/", "/",
      "Invalid topic name: topic name must not end with a forward slash:\n"
      "  '/'\n   ^\n"},
    InvalidCase{
      "1abc", "/",
      "Invalid topic name: topic name token must not start with a "
      "number:\n  '1abc'\n   ^\n"},
    InvalidCase{
      "a/2b", "/",
      "Invalid topic name: topic name token must not start with a "
      "number:\n  'a/2b'\n     ^\n"},
    InvalidCase{
      "my topic", "/",
      "Invalid topic name: topic name must not contain characters "
      "other than alphanumerics, '_', '~', '{', or '}':\n  'my topic'\n     ^\n"},
    InvalidCase{
      "~foo", "/",
      "Invalid topic name: topic name must not have a tilde '~' that is "
      "not followed by a forward slash '/':\n  '~foo'\n    ^\n"},
    InvalidCase{
      "a~", "/",
      "Invalid topic name: topic name must not have tilde '~' unless it is "
      "the first character:\n  'a~'\n    ^\n"},
    InvalidCase{
      "{1a}", "/",
      "Invalid topic name: substitution name must not start with a "
      "number:\n  '{1a}'\n    ^\n"},
    InvalidCase{
      "{a/b}", "/",
      "Invalid topic name: substitution name must not contain "
      "characters other than alphanumerics or '_':\n  '{a/b}'\n     ^\n"},
    InvalidCase{
      "{a{b}}", "/",
      "Invalid topic name: substitution name must not contain "
      "characters other than alphanumerics or '_':\n  '{a{b}}'\n     ^\n"},
    InvalidCase{
      "x/{abc", "/",
      "Invalid topic name: topic name must not have unmatched "
      "(unbalanced) curly braces '{}':\n  'x/{abc'\n     ^\n"},
    InvalidCase{
      "a}", "/",
      "Invalid topic name: topic name must not have unmatched (unbalanced) "
      "curly braces '{}':\n  'a}'\n    ^\n"},
    InvalidCase{
      std::string(300, 'a'), "/",
      "Invalid topic name: topic length should not exceed "
      "'255U - 8U':\n  '/" +
        std::string(300, 'a') + "'\n   " + std::string(246, ' ') + "^\n"}));

TEST(InvalidTopicNames, UnknownSubstitutionIsAPlainRuntimeError)
{
  // '{foo}' and '{}' pass both validation levels but cannot be expanded, which surfaces as a plain
  // std::runtime_error with this fixed text instead of a validation error.
  for (const char * name : {"{foo}/x", "{}"}) {
    try {
      qz_rcl::resolve_topic_name(name, node_in("/"), nullptr, nullptr);
      FAIL() << name;
    } catch (const NameValidationError &) {
      FAIL() << "a validation error for " << name;
    } catch (const std::runtime_error & e) {
      EXPECT_STREQ(e.what(), "topic name unexpectedly valid");
    }
  }
}

TEST(InvalidTopicNames, ServicesUseTheirOwnType)
{
  try {
    // The fifth argument marks the name as a service. The thrown type becomes
    // InvalidServiceNameError with the prefix 'Invalid service name', while the message still
    // speaks of a topic name.
    qz_rcl::resolve_topic_name("a b", node_in("/"), nullptr, nullptr, true);
    FAIL();
  } catch (const InvalidServiceNameError & e) {
    // rfind with position 0 is a starts-with test, because it only looks for a match beginning at
    // index 0.
    EXPECT_EQ(
      std::string(e.what()).rfind("Invalid service name: topic name must not contain", 0), 0u)
      << e.what();
  }
}

TEST(InvalidTopicNames, LongestAcceptedName)
{
  // '/' plus 246 characters is 247, exactly 255 - 8, so it comes back unchanged, while one more
  // character throws.
  const std::string longest = "/" + std::string(246, 'a');
  EXPECT_EQ(qz_rcl::resolve_topic_name(longest, node_in("/"), nullptr, nullptr), longest);
  EXPECT_THROW(
    qz_rcl::resolve_topic_name(longest + "a", node_in("/"), nullptr, nullptr),
    InvalidTopicNameError);
}

TEST(TopicRemapping, MatchesExpandedNamesAndTheFirstRuleWins)
{
  // Rules are matched against expanded names, in order. 'listener:' is scoped to another node.
  // 'chatter:=talk' matches '/robot/chatter' in whichever form the name is given, and its relative
  // replacement is expanded against the node too, giving '/robot/talk'.
  const qz_rcl::ParsedArguments global = qz_rcl::parse_arguments(
    {"prog", "--ros-args", "-r", "listener:chatter:=not_for_us", "-r", "chatter:=talk", "-r",
     "/robot/chatter:=late",  // same expanded match: never reached
     "-r", "rosservice://status:=svc_only", "-r", "rostopic://~/private:=/public", "-r",
     "ping:=~/pong"});
  const qz_rcl::NodeNames node = node_in("/robot");
  const auto resolve = [&](const std::string & name, bool is_service = false) {
    return qz_rcl::resolve_topic_name(name, node, nullptr, &global, is_service);
  };
  EXPECT_EQ(resolve("chatter"), "/robot/talk");
  EXPECT_EQ(resolve("/robot/chatter"), "/robot/talk");
  EXPECT_EQ(resolve("status"), "/robot/status");
  EXPECT_EQ(resolve("status", true), "/robot/svc_only");
  // A '~' on a rule's match side is expanded as well, so both spellings of '/robot/talker/private'
  // hit it, and a '~' in the replacement gives '/robot/talker/pong'.
  EXPECT_EQ(resolve("~/private"), "/public");
  EXPECT_EQ(resolve("/robot/talker/private"), "/public");
  EXPECT_EQ(resolve("ping"), "/robot/talker/pong");
  EXPECT_EQ(resolve("other"), "/robot/other");

  const auto local = qz_rcl::parse_arguments({"--ros-args", "-r", "chatter:=/local"});
  // Local rules are tried before global ones, so '/local' beats the global 'chatter:=talk'.
  EXPECT_EQ(qz_rcl::resolve_topic_name("chatter", node, &local, &global), "/local");
}

TEST(TopicRemapping, ARemapThatMakesTheNameTooLongIsReported)
{
  // The remap rule itself parses; only its 251-character result exceeds the 247 limit. That is
  // reported as an RCLError whose what() is the caller's sixth-argument prefix, the length message
  // and a source location.
  const std::string long_target = "/" + std::string(250, 'b');
  const auto global =
    qz_rcl::parse_arguments({"prog", "--ros-args", "-r", "chatter:=" + long_target});
  try {
    qz_rcl::resolve_topic_name(
      "chatter", node_in("/"), nullptr, &global, false, "could not create subscription");
    FAIL();
  } catch (const rclcpp::exceptions::RCLError & e) {
    EXPECT_STREQ(
      e.what(),
      "could not create subscription: topic length should not exceed "
      "'255U - 8U', at ./src/rcl/node_resolve_name.c:102");
  }
}

}  // namespace
