/*
 * Turns an rcl-style error record into the matching rclcpp exception, and checks a context before
 * a guard condition is created, failing with the same texts and source positions the packaged rcl
 * reports.
 */
#include "errors.hpp"

#include "rcl_context.hpp"

namespace qz_rcl
{

void throw_rcl_error(const RclErrorState & error, const std::string & prefix)
{
  // throw_from_rcl_error picks the exception class from error.ret and builds what() from the
  // prefix, the message and the origin held in the RCLErrorBase.
  rclcpp::exceptions::throw_from_rcl_error(
    error.ret, prefix,
    rclcpp::exceptions::RCLErrorBase(
      error.ret, error.message, error.origin.file, error.origin.line));
}

void check_context_for_guard_condition(const rclcpp::Context * context, const std::string & prefix)
{
  // A context whose rcl context is missing is reported as a null argument, so that case is decided
  // before validity is checked.
  if (context == nullptr || !context->get_rcl_context()) {
    throw_rcl_error(
      {rclcpp::exceptions::RCL_RET_INVALID_ARGUMENT,
       "context argument is null",
       {"./src/rcl/guard_condition.c", 65}},
      prefix);
  }
  if (!context->is_valid()) {
    throw_rcl_error(
      {rclcpp::exceptions::RCL_RET_NOT_INIT,
       "the given context is not valid, either rcl_init() was not called or rcl_shutdown() "
       "was called.",
       {"./src/rcl/guard_condition.c", 67}},
      prefix);
  }
}

}  // namespace qz_rcl
