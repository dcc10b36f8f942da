// How failures of the rcl-like core are reported to the client library: an
// rcl-style error (return code, message, source position) that is turned into
// the matching rclcpp exception with a caller-chosen prefix.
#pragma once

#include <cstddef>
#include <string>

#include "rclcpp/context.hpp"
#include "rclcpp/exceptions/exceptions.hpp"

namespace qz_rcl
{

using rclcpp::exceptions::rcl_ret_t;

// The source position printed after a message (", at ./src/rcl/<file>:<line>"),
// matching what the packaged rcl prints, so logs read the same.
struct ErrorOrigin
{
  const char * file;
  std::size_t line;
};

// Nests an inner error the way rcl does: "<outer>. Error: <inner formatted>".
struct RclErrorState
{
  rcl_ret_t ret;
  std::string message;  // without the trailing ", at <file>:<line>"
  ErrorOrigin origin;
};

// Throws RCLError / RCLInvalidArgument / RCLInvalidROSArgsError / RCLBadAlloc
// by `error.ret`, what() = prefix + ": " + message + ", at file:line".
[[noreturn]] void throw_rcl_error(const RclErrorState & error, const std::string & prefix);

// Before init: RCLInvalidArgument "<prefix>: context argument is null, ...";
// after shutdown: RCLError "<prefix>: the given context is not valid, ...".
// Used where rclcpp creates a guard condition (node, executor construction)
// with prefix "failed to create guard condition".
void check_context_for_guard_condition(const rclcpp::Context * context, const std::string & prefix);

}  // namespace qz_rcl
