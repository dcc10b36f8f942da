// The validation rules for node names, namespaces and topic names (input
// form and fully expanded form), with the messages users know.
#include "names.hpp"

namespace qz_rcl
{

namespace
{

constexpr std::size_t kNodeNameMaxLength = 255;
// Full topic names allow 255 - 8 = 247 characters and namespaces two fewer, 245; over-long names
// are reported at index 246 and 244.
constexpr std::size_t kTopicNameMaxLength = 255 - 8;
constexpr std::size_t kNamespaceMaxLength = kTopicNameMaxLength - 2;

// ASCII only: a UTF-8 byte is never alphanumeric, whatever the locale.
bool is_alnum(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_digit(char c)
{
  return c >= '0' && c <= '9';
}

}  // namespace

// The first broken rule wins, checked in this order: empty, characters, leading digit, length.
// "1a-b" therefore reports the '-' at index 2, not the leading digit.
std::optional<NameViolation> validate_node_name(std::string_view name)
{
  if (name.empty()) {
    return NameViolation{"node name must not be empty", 0};
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!is_alnum(name[i]) && name[i] != '_') {
      return NameViolation{
        "node name must not contain characters other than alphanumerics or '_'", i};
    }
  }
  if (is_digit(name[0])) {
    return NameViolation{"node name must not start with a number", 0};
  }
  // Length is checked last, so an over-long name of valid characters is reported at index 254, not
  // at its first excess character.
  if (name.size() > kNodeNameMaxLength) {
    return NameViolation{"node name length should not exceed '255'", kNodeNameMaxLength - 1};
  }
  return std::nullopt;
}

namespace
{

// The fully-expanded-name rules; namespaces share them with their own texts.
enum class FullNameFault
{
  Empty,
  NotAbsolute,
  EndsWithSlash,
  BadCharacter,
  RepeatedSlash,
  TokenStartsWithNumber,
  TooLong
};

// Carries a fault kind instead of a message, so the topic and namespace validators can word the
// same rule their own way.
struct FullNameResult
{
  FullNameFault fault;
  std::size_t index;
};

// Returns nullopt when every rule passes; otherwise the first fault in this order, with the index
// of the offending character.
std::optional<FullNameResult> check_full_name(std::string_view name)
{
  if (name.empty()) {
    return FullNameResult{FullNameFault::Empty, 0};
  }
  if (name[0] != '/') {
    return FullNameResult{FullNameFault::NotAbsolute, 0};
  }
  // This runs before the character scan, so "/a b/" reports EndsWithSlash at index 4 rather than
  // the space.
  if (name.back() == '/') {
    return FullNameResult{FullNameFault::EndsWithSlash, name.size() - 1};
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!is_alnum(name[i]) && name[i] != '_' && name[i] != '/') {
      return FullNameResult{FullNameFault::BadCharacter, i};
    }
  }
  // Each '/' is checked against its successor, so the loop stops one short of the end; a trailing
  // '/' was already refused above. "/a//b" gives RepeatedSlash at 3, and "/1a" gives
  // TokenStartsWithNumber at 1.
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] != '/') {
      continue;
    }
    if (name[i + 1] == '/') {
      return FullNameResult{FullNameFault::RepeatedSlash, i + 1};
    }
    if (is_digit(name[i + 1])) {
      return FullNameResult{FullNameFault::TokenStartsWithNumber, i + 1};
    }
  }
  // A valid but over-long name is reported at index 246, whatever its length.
  if (name.size() > kTopicNameMaxLength) {
    return FullNameResult{FullNameFault::TooLong, kTopicNameMaxLength - 1};
  }
  return std::nullopt;
}

}  // namespace

std::optional<NameViolation> validate_full_topic_name(std::string_view name)
{
  const std::optional<FullNameResult> result = check_full_name(name);
  if (!result) {
    return std::nullopt;
  }
  // Each fault gets the topic wording, and the index from check_full_name is passed through
  // unchanged.
  switch (result->fault) {
    case FullNameFault::Empty:
      return NameViolation{"topic name must not be empty", result->index};
    case FullNameFault::NotAbsolute:
      return NameViolation{"topic name must be absolute, it must lead with a '/'", result->index};
    case FullNameFault::EndsWithSlash:
      return NameViolation{"topic name must not end with a '/'", result->index};
    case FullNameFault::BadCharacter:
      return NameViolation{
        "topic name must not contain characters other than alphanumerics, '_', or '/'",
        result->index};
    case FullNameFault::RepeatedSlash:
      return NameViolation{"topic name must not contain repeated '/'", result->index};
    case FullNameFault::TokenStartsWithNumber:
      return NameViolation{
        "topic name must not have a token that starts with a number", result->index};
    case FullNameFault::TooLong:
      // The limit is printed as its defining expression, as ROS does.
      return NameViolation{"topic length should not exceed '255U - 8U'", result->index};
  }
  // Every case above returns, so only a fault value outside the enumeration reaches here.
  return std::nullopt;
}

std::optional<NameViolation> validate_namespace(std::string_view namespace_)
{
  // The root "/" is accepted before the shared check, which would refuse it for ending with a
  // slash.
  if (namespace_ == "/") {
    return std::nullopt;
  }
  const std::optional<FullNameResult> result = check_full_name(namespace_);
  if (result) {
    switch (result->fault) {
      case FullNameFault::Empty:
        return NameViolation{"namespace must not be empty", result->index};
      case FullNameFault::NotAbsolute:
        return NameViolation{"namespace must be absolute, it must lead with a '/'", result->index};
      case FullNameFault::EndsWithSlash:
        return NameViolation{"namespace must not end with a '/', unless only a '/'", result->index};
      case FullNameFault::BadCharacter:
        return NameViolation{
          "namespace must not contain characters other than alphanumerics, '_', or '/'",
          result->index};
      case FullNameFault::RepeatedSlash:
        return NameViolation{"namespace must not contain repeated '/'", result->index};
      case FullNameFault::TokenStartsWithNumber:
        return NameViolation{
          "namespace must not have a token that starts with a number", result->index};
      case FullNameFault::TooLong:
        // The namespace limit of 245 is below 247, so a 246-character namespace passes the shared
        // check but fails below at index 244.
        break;  // namespaces have their own, shorter limit
    }
  }
  if (namespace_.size() > kNamespaceMaxLength) {
    // The limit's macro name is printed, as ROS does.
    return NameViolation{
      "namespace should not exceed 'RMW_NAMESPACE_MAX_NAME_LENGTH'", kNamespaceMaxLength - 1};
  }
  return std::nullopt;
}

// Checks the name as written in two passes. The first checks character classes and brace balance,
// the second each '/' and a leading '~'. Relative forms such as "foo/bar", "~/x" and "{node}/x"
// pass.
std::optional<NameViolation> validate_topic_name(std::string_view name)
{
  if (name.empty()) {
    return NameViolation{"topic name must not be empty string", 0};
  }
  if (is_digit(name[0])) {
    return NameViolation{"topic name token must not start with a number", 0};
  }
  if (name.back() == '/') {
    return NameViolation{"topic name must not end with a forward slash", name.size() - 1};
  }
  // in_braces marks a scan inside a substitution; open_brace keeps the latest '{' for the digit
  // rule and for the unbalanced-brace index.
  bool in_braces = false;
  std::size_t open_brace = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (is_alnum(c)) {
      // A digit right after '{' is refused: "{1x}" reports index 1.
      if (is_digit(c) && in_braces && i == open_brace + 1) {
        return NameViolation{"substitution name must not start with a number", i};
      }
    } else if (c == '_') {
      continue;
    } else if (c == '/') {
      if (in_braces) {
        return NameViolation{
          "substitution name must not contain characters other than alphanumerics or '_'", i};
      }
    } else if (c == '~') {
      if (i != 0) {
        return NameViolation{
          "topic name must not have tilde '~' unless it is the first character", i};
      }
    } else if (c == '{') {
      // open_brace moves before the nesting check, so "{a{b}}" is reported at index 2, the inner
      // brace.
      open_brace = i;
      if (in_braces) {
        return NameViolation{
          "substitution name must not contain characters other than alphanumerics or '_'", i};
      }
      in_braces = true;
    } else if (c == '}') {
      if (!in_braces) {
        return NameViolation{
          "topic name must not have unmatched (unbalanced) curly braces '{}'", i};
      }
      in_braces = false;
    } else if (in_braces) {
      return NameViolation{
        "substitution name must not contain characters other than alphanumerics or '_'", i};
    } else {
      return NameViolation{
        "topic name must not contain characters other than alphanumerics, '_', '~', '{', or '}'",
        i};
    }
  }
  // An unclosed brace is reported at its own position: "a{b" gives index 1.
  if (in_braces) {
    return NameViolation{
      "topic name must not have unmatched (unbalanced) curly braces '{}'", open_brace};
  }
  // The last character is never looked at here: "~a" passes, as in ROS.
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '/') {
      if (is_digit(name[i + 1])) {
        return NameViolation{"topic name token must not start with a number", i + 1};
      }
    } else if (i == 1 && name[0] == '~') {
      return NameViolation{
        "topic name must not have a tilde '~' that is not followed by a forward slash '/'", 1};
    }
  }
  return std::nullopt;
}

}  // namespace qz_rcl
