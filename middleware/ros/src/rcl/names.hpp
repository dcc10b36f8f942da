// Node-name, namespace and topic-name rules, expansion and remapping.
//
// For Node construction call resolve_node_names(); for create_publisher /
// create_subscription call resolve_topic_name() with the node's names. Both
// throw the rclcpp exception types with rclcpp's texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "arguments.hpp"

namespace qz_rcl
{

// The first rule a name breaks, with the index of the offending character.
struct NameViolation
{
  const char * message;
  std::size_t index;
};

std::optional<NameViolation> validate_node_name(std::string_view name);
std::optional<NameViolation> validate_namespace(std::string_view namespace_);
// The input rules for a topic/service name as the user writes it (relative,
// '~', substitutions allowed).
std::optional<NameViolation> validate_topic_name(std::string_view name);
// The rules for a fully expanded name.
std::optional<NameViolation> validate_full_topic_name(std::string_view name);

struct NodeNames
{
  std::string name;                  // after __node remapping
  std::string namespace_;            // absolute, after __ns remapping
  std::string fully_qualified_name;  // "/ns/name" or "/name"
  std::string logger_name;           // "ns.name" or "name"
};

// Validates the given name and namespace (the namespace is made absolute
// first: "" -> "/", "robot" -> "/robot"), then applies __node / __ns rules
// from the node's own arguments before the global ones. Throws
// InvalidNodeNameError / InvalidNamespaceError. `global_arguments` may be null.
NodeNames resolve_node_names(
  const std::string & node_name, const std::string & namespace_,
  const ParsedArguments * local_arguments, const ParsedArguments * global_arguments);

// Expands '~', {node}, {ns}/{namespace} and relative names. Validates the
// input first and the expanded result last (the errors are those rclcpp
// gives). Throws InvalidTopicNameError or InvalidServiceNameError, or
// std::runtime_error("topic name unexpectedly valid") for an unknown substitution.
std::string expand_topic_or_service_name(
  const std::string & name, const std::string & node_name, const std::string & namespace_,
  bool is_service = false);

// Expansion, then the remap rules (node-local before global, first match
// wins), then the full-name check: what get_topic_name() of the publisher or
// subscription returns. A bad name throws as expand_topic_or_service_name
// does; other failures throw RCLError with `failure_prefix` ("could not
// create publisher" / "could not create subscription").
std::string resolve_topic_name(
  const std::string & name, const NodeNames & node, const ParsedArguments * local_arguments,
  const ParsedArguments * global_arguments, bool is_service = false,
  const std::string & failure_prefix = "could not create publisher");

}  // namespace qz_rcl
