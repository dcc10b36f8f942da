/*
 * Builds the exception messages. Name errors draw a caret under the offending character, and RCL
 * errors carry "message, at file:line" behind an optional prefix. throw_from_rcl_error picks the
 * exception class from the return code.
 */
#include "rclcpp/exceptions/exceptions.hpp"

#include <utility>

namespace rclcpp
{
namespace exceptions
{

std::string NameValidationError::format_error(
  const char * name_type, const char * name, const char * error_msg, std::size_t invalid_index)
{
  std::string text = "Invalid ";
  text += name_type;
  text += ": ";
  text += error_msg;
  text += ":\n  '";
  text += name;
  text += "'\n   ";
  // The caret line starts with three spaces, as wide as the "  '" before the name. For
  // invalid_index 2 and name "ab c", the caret sits under the space.
  text.append(invalid_index, ' ');
  text += "^\n";
  return text;
}

NameValidationError::NameValidationError(
  const char * name_type_, const char * name_, const char * error_msg_, std::size_t invalid_index_)
: std::invalid_argument(format_error(name_type_, name_, error_msg_, invalid_index_)),
  name_type(name_type_),
  name(name_),
  error_msg(error_msg_),
  invalid_index(invalid_index_)
{
}

RCLErrorBase::RCLErrorBase(
  rcl_ret_t ret_, std::string message_, std::string file_, std::size_t line_)
: ret(ret_),
  message(std::move(message_)),
  file(std::move(file_)),
  line(line_),
  formatted_message(message + ", at " + file + ":" + std::to_string(line))
{
}

// The prefix goes only into what(); the copied base keeps the bare formatted_message.
RCLError::RCLError(const RCLErrorBase & base_exc, const std::string & prefix)
: RCLErrorBase(base_exc), std::runtime_error(prefix + base_exc.formatted_message)
{
}

RCLBadAlloc::RCLBadAlloc(const RCLErrorBase & base_exc) : RCLErrorBase(base_exc) {}

RCLInvalidArgument::RCLInvalidArgument(const RCLErrorBase & base_exc, const std::string & prefix)
: RCLErrorBase(base_exc), std::invalid_argument(prefix + base_exc.formatted_message)
{
}

RCLInvalidROSArgsError::RCLInvalidROSArgsError(
  const RCLErrorBase & base_exc, const std::string & prefix)
: RCLErrorBase(base_exc), std::runtime_error(prefix + base_exc.formatted_message)
{
}

namespace
{
std::string join_unknown_args(const std::vector<std::string> & args)
{
  std::string text = "found unknown ROS arguments: '";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) {
      text += "', '";
    }
    text += args[i];
  }
  // For {"a", "b"} the text ends "'a', 'b'"; an empty list leaves "''".
  return text + "'";
}
}  // namespace

UnknownROSArgsError::UnknownROSArgsError(std::vector<std::string> && unknown_ros_args_in)
: std::runtime_error(join_unknown_args(unknown_ros_args_in)),
  unknown_ros_args(std::move(unknown_ros_args_in))
{
}

void throw_from_rcl_error(rcl_ret_t ret, const std::string & prefix, const RCLErrorBase & error)
{
  // A non-empty prefix gains ": ", so "init" yields "init: msg, at f.cpp:7"; an empty prefix adds
  // nothing.
  const std::string joined_prefix = prefix.empty() ? prefix : prefix + ": ";
  RCLErrorBase base(error);
  // The given code replaces the one in the copied error and selects the class. RCLBadAlloc takes
  // no prefix, and any unlisted code becomes RCLError.
  base.ret = ret;
  switch (ret) {
    case RCL_RET_BAD_ALLOC:
      throw RCLBadAlloc(base);
    case RCL_RET_INVALID_ARGUMENT:
      throw RCLInvalidArgument(base, joined_prefix);
    case RCL_RET_INVALID_ROS_ARGS:
      throw RCLInvalidROSArgsError(base, joined_prefix);
    default:
      throw RCLError(base, joined_prefix);
  }
}

}  // namespace exceptions
}  // namespace rclcpp
