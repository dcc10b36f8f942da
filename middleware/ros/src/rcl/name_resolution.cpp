// Node identity (validation, __node / __ns remapping) and topic name
// expansion and remapping.
#include <stdexcept>
#include <string>
#include <variant>

#include "errors.hpp"
#include "names.hpp"

#include "rclcpp/exceptions/exceptions.hpp"

namespace qz_rcl
{

namespace
{

using rclcpp::exceptions::RCL_RET_ERROR;

constexpr const char * kExpandFile = "./src/rcl/expand_topic_name.c";

// Records which check made expansion fail, so that callers can choose between an rclcpp name
// exception and an rcl error.
enum class ExpandFault
{
  InvalidName,
  InvalidNodeName,
  InvalidNamespace,
  UnknownSubstitution
};

struct ExpandFailure
{
  ExpandFault fault;
  RclErrorState error;
};

// position moves past the inserted text, so a replacement that contains `from` is not scanned
// again.
std::string replace_all(std::string text, const std::string & from, const std::string & to)
{
  std::size_t position = 0;
  while ((position = text.find(from, position)) != std::string::npos) {
    text.replace(position, from.size(), to);
    position += to.size();
  }
  return text;
}

// '~' becomes "<ns>/<node>", {node} the node name, {ns} and {namespace} the
// namespace; a name still relative after that is put under the namespace.
std::variant<std::string, ExpandFailure> expand(
  const std::string & name, const std::string & node_name, const std::string & namespace_)
{
  // The checks run in the order name, node name, namespace, and only the first failure is
  // returned.
  if (const auto violation = validate_topic_name(name)) {
    return ExpandFailure{
      ExpandFault::InvalidName, {RCL_RET_ERROR, violation->message, {kExpandFile, 73}}};
  }
  if (const auto violation = validate_node_name(node_name)) {
    return ExpandFailure{
      ExpandFault::InvalidNodeName, {RCL_RET_ERROR, violation->message, {kExpandFile, 84}}};
  }
  if (const auto violation = validate_namespace(namespace_)) {
    return ExpandFailure{
      ExpandFault::InvalidNamespace, {RCL_RET_ERROR, violation->message, {kExpandFile, 94}}};
  }
  const bool has_substitution = name.find('{') != std::string::npos;
  // Absolute names without braces are returned unchanged; absolute names with braces still go
  // through substitution.
  if (name[0] == '/' && !has_substitution) {
    return name;
  }
  // A root namespace avoids a doubled slash: "~/x" with node "n" becomes "/n/x" under "/" and
  // "/a/n/x" under "/a".
  const bool root = namespace_.size() == 1;
  std::string output = name;
  if (name[0] == '~') {
    output = namespace_ + (root ? "" : "/") + node_name + name.substr(1);
  }
  std::size_t open;
  // Each pass takes the first '{', and replace_all then replaces every occurrence of that same
  // substitution, so each distinct substitution is handled once. For example, "{node}/x" with node
  // "n" and namespace "/a" becomes "n/x" and then "/a/n/x".
  while ((open = output.find('{')) != std::string::npos) {
    // Validation guarantees a closing brace after every opening one.
    const std::size_t close = output.find('}', open);
    const std::string substitution = output.substr(open, close - open + 1);
    std::string replacement;
    if (substitution == "{node}") {
      replacement = node_name;
    } else if (substitution == "{ns}" || substitution == "{namespace}") {
      replacement = namespace_;
    } else {
      // Any other braced text stops the expansion; {ns} is not folded into a neighbouring
      // substitution.
      return ExpandFailure{
        ExpandFault::UnknownSubstitution,
        {RCL_RET_ERROR, "unknown substitution: " + substitution, {kExpandFile, 163}}};
    }
    output = replace_all(output, substitution, replacement);
  }
  // A result that starts with '/' after substitution, as "{ns}/x" does, is not prefixed again.
  if (output[0] != '/') {
    output = namespace_ + (root ? "" : "/") + output;
  }
  return output;
}

[[noreturn]] void throw_name_error(
  bool is_service, const std::string & name, const NameViolation & violation)
{
  if (is_service) {
    throw rclcpp::exceptions::InvalidServiceNameError(
      name.c_str(), violation.message, violation.index);
  }
  throw rclcpp::exceptions::InvalidTopicNameError(name.c_str(), violation.message, violation.index);
}

bool rule_applies(const RemapRule & rule, RemapKind wanted, const std::string & node_name)
{
  // A TopicOrService rule answers both topic and service lookups; a rule with an empty node name
  // applies to every node.
  const bool kind_matches =
    rule.kind == wanted || (rule.kind == RemapKind::TopicOrService &&
                            (wanted == RemapKind::Topic || wanted == RemapKind::Service));
  return kind_matches && (rule.node_name.empty() || rule.node_name == node_name);
}

// The first rule of `wanted` kind that applies; null when none does.
const RemapRule * first_matching_rule(
  const ParsedArguments * local_arguments, const ParsedArguments * global_arguments,
  RemapKind wanted, const std::string & node_name, const std::string & namespace_,
  const std::string * expanded_name)
{
  // Local arguments are searched before global ones, and rules within each in their stored order;
  // the first match wins.
  for (const ParsedArguments * arguments : {local_arguments, global_arguments}) {
    if (arguments == nullptr) {
      continue;
    }
    for (const RemapRule & rule : arguments->remap_rules) {
      if (!rule_applies(rule, wanted, node_name)) {
        continue;
      }
      // Without a name to compare against, as in node-name and namespace lookups, the first
      // applicable rule wins whatever its match text.
      if (expanded_name == nullptr) {
        return &rule;
      }
      // The match text is expanded in the node's context first, so a relative match "foo" matches
      // "/ns/foo".
      const auto expanded_match = expand(rule.match, node_name, namespace_);
      if (const auto * failure = std::get_if<ExpandFailure>(&expanded_match)) {
        // The node name and namespace are the same for every rule, so faults in them throw; a bad
        // match text only skips this rule.
        if (
          failure->fault == ExpandFault::InvalidNodeName ||
          failure->fault == ExpandFault::InvalidNamespace) {
          throw_rcl_error(failure->error, "could not resolve name");
        }
        continue;
      }
      if (std::get<std::string>(expanded_match) == *expanded_name) {
        return &rule;
      }
    }
  }
  return nullptr;
}

}  // namespace

NodeNames resolve_node_names(
  const std::string & node_name, const std::string & namespace_,
  const ParsedArguments * local_arguments, const ParsedArguments * global_arguments)
{
  if (const auto violation = validate_node_name(node_name)) {
    // The node name is checked before the namespace, so a call with both invalid reports the node
    // name.
    throw rclcpp::exceptions::InvalidNodeNameError(
      node_name.c_str(), violation->message, violation->index);
  }
  // The namespace is made absolute first: "" becomes "/" and "a/b" becomes "/a/b".
  std::string absolute_namespace =
    namespace_.empty() ? "/" : (namespace_[0] == '/' ? namespace_ : "/" + namespace_);
  // The absolute form decides validity, but the error is raised against the text as passed; if
  // only the absolute form fails, a runtime_error is thrown.
  if (validate_namespace(absolute_namespace)) {
    // Reported against the namespace as the user wrote it.
    if (const auto violation = validate_namespace(namespace_)) {
      throw rclcpp::exceptions::InvalidNamespaceError(
        namespace_.c_str(), violation->message, violation->index);
    }
    throw std::runtime_error("valid rmw node namespace but invalid rcl node namespace");
  }

  NodeNames names;
  names.name = node_name;
  if (
    const RemapRule * rule = first_matching_rule(
      local_arguments, global_arguments, RemapKind::NodeName, node_name, {}, nullptr)) {
    names.name = rule->replacement;
  }
  names.namespace_ = absolute_namespace;
  // __ns rules scoped to a node name see the remapped name.
  if (
    const RemapRule * rule = first_matching_rule(
      local_arguments, global_arguments, RemapKind::Namespace, names.name, {}, nullptr)) {
    names.namespace_ = rule->replacement;
  }
  // For example, namespace "/" with name "n" gives "/n", and "/a" gives "/a/n".
  names.fully_qualified_name =
    names.namespace_ + (names.namespace_.back() == '/' ? "" : "/") + names.name;
  if (names.namespace_ == "/") {
    names.logger_name = names.name;
  } else {
    // For example, "/a/b" with node "n" gives "a.b.n", while the root namespace gives just "n".
    names.logger_name = replace_all(names.namespace_.substr(1), "/", ".") + "." + names.name;
  }
  return names;
}

std::string expand_topic_or_service_name(
  const std::string & name, const std::string & node_name, const std::string & namespace_,
  bool is_service)
{
  const auto expanded = expand(name, node_name, namespace_);
  if (const auto * failure = std::get_if<ExpandFailure>(&expanded)) {
    // Each fault re-runs the matching validator to obtain the violation index that the rclcpp
    // exception needs.
    switch (failure->fault) {
      case ExpandFault::InvalidName:
      case ExpandFault::UnknownSubstitution:
        if (const auto violation = validate_topic_name(name)) {
          throw_name_error(is_service, name, *violation);
        }
        throw std::runtime_error("topic name unexpectedly valid");
      case ExpandFault::InvalidNodeName:
        if (const auto violation = validate_node_name(node_name)) {
          throw rclcpp::exceptions::InvalidNodeNameError(
            node_name.c_str(), violation->message, violation->index);
        }
        throw std::runtime_error("invalid rcl node name but valid rmw node name");
      case ExpandFault::InvalidNamespace:
        if (const auto violation = validate_namespace(namespace_)) {
          throw rclcpp::exceptions::InvalidNamespaceError(
            namespace_.c_str(), violation->message, violation->index);
        }
        throw std::runtime_error("invalid rcl namespace but valid rmw namespace");
    }
  }
  const std::string & result = std::get<std::string>(expanded);
  // The check is against the expanded result, so that result, not the input name, appears in the
  // exception.
  if (const auto violation = validate_full_topic_name(result)) {
    throw_name_error(is_service, result, *violation);
  }
  return result;
}

std::string resolve_topic_name(
  const std::string & name, const NodeNames & node, const ParsedArguments * local_arguments,
  const ParsedArguments * global_arguments, bool is_service, const std::string & failure_prefix)
{
  // The node's names passed here are used as they are, remaps included, for both the expansion and
  // the rule scoping.
  const auto expanded = expand(name, node.name, node.namespace_);
  if (const auto * failure = std::get_if<ExpandFailure>(&expanded)) {
    // A bad name or substitution first goes through the rclcpp path to get rclcpp's exception;
    // node and namespace faults go straight to the prefixed rcl error.
    if (
      failure->fault == ExpandFault::InvalidName ||
      failure->fault == ExpandFault::UnknownSubstitution) {
      expand_topic_or_service_name(name, node.name, node.namespace_, is_service);
    }
    throw_rcl_error(failure->error, failure_prefix);
  }
  std::string resolved = std::get<std::string>(expanded);
  // The kind searched for is Service or Topic according to is_service, and the comparison is with
  // the expanded name.
  if (
    const RemapRule * rule = first_matching_rule(
      local_arguments, global_arguments, is_service ? RemapKind::Service : RemapKind::Topic,
      node.name, node.namespace_, &resolved)) {
    // The replacement is expanded in the node's context too, so a relative replacement ends up
    // under the node's namespace.
    const auto replacement = expand(rule->replacement, node.name, node.namespace_);
    if (const auto * failure = std::get_if<ExpandFailure>(&replacement)) {
      throw_rcl_error(failure->error, failure_prefix);
    }
    resolved = std::get<std::string>(replacement);
  }
  if (const auto violation = validate_full_topic_name(resolved)) {
    // The name as given expands to something invalid: rclcpp's exception.
    expand_topic_or_service_name(name, node.name, node.namespace_, is_service);
    // Only a remap made it invalid: report what was wrong with the result.
    throw_rcl_error(
      {rclcpp::exceptions::RCL_RET_TOPIC_NAME_INVALID,
       violation->message,
       {"./src/rcl/node_resolve_name.c", 102}},
      failure_prefix);
  }
  return resolved;
}

}  // namespace qz_rcl
