// Exception types of the client library, with the what() texts users of
// rclcpp know. Thrown by init, node construction and name resolution.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace rclcpp
{
namespace exceptions
{

// A name (node name, namespace, topic or service name) failed validation.
// what():  "Invalid <name_type>: <error_msg>:\n  '<name>'\n   <index spaces>^\n"
class NameValidationError : public std::invalid_argument
{
public:
  NameValidationError(
    const char * name_type_, const char * name_, const char * error_msg_,
    std::size_t invalid_index_);

  static std::string format_error(
    const char * name_type, const char * name, const char * error_msg, std::size_t invalid_index);

  const std::string name_type;
  const std::string name;
  const std::string error_msg;
  const std::size_t invalid_index;
};

class InvalidNodeNameError : public NameValidationError
{
public:
  InvalidNodeNameError(const char * node_name, const char * error_msg, std::size_t invalid_index)
  : NameValidationError("node name", node_name, error_msg, invalid_index)
  {
  }
};

class InvalidNamespaceError : public NameValidationError
{
public:
  InvalidNamespaceError(const char * namespace_, const char * error_msg, std::size_t invalid_index)
  : NameValidationError("namespace", namespace_, error_msg, invalid_index)
  {
  }
};

class InvalidTopicNameError : public NameValidationError
{
public:
  InvalidTopicNameError(const char * topic_name, const char * error_msg, std::size_t invalid_index)
  : NameValidationError("topic name", topic_name, error_msg, invalid_index)
  {
  }
};

class InvalidServiceNameError : public NameValidationError
{
public:
  InvalidServiceNameError(
    const char * service_name, const char * error_msg, std::size_t invalid_index)
  : NameValidationError("service name", service_name, error_msg, invalid_index)
  {
  }
};

// Return codes of the layer beneath the client library; they pick the type
// of exception thrown for a failure.
using rcl_ret_t = int;
constexpr rcl_ret_t RCL_RET_OK = 0;
constexpr rcl_ret_t RCL_RET_ERROR = 1;
constexpr rcl_ret_t RCL_RET_BAD_ALLOC = 10;
constexpr rcl_ret_t RCL_RET_INVALID_ARGUMENT = 11;
constexpr rcl_ret_t RCL_RET_ALREADY_INIT = 100;
constexpr rcl_ret_t RCL_RET_NOT_INIT = 101;
constexpr rcl_ret_t RCL_RET_TOPIC_NAME_INVALID = 103;
constexpr rcl_ret_t RCL_RET_SERVICE_NAME_INVALID = 104;
constexpr rcl_ret_t RCL_RET_UNKNOWN_SUBSTITUTION = 105;
constexpr rcl_ret_t RCL_RET_NODE_INVALID = 200;
constexpr rcl_ret_t RCL_RET_NODE_INVALID_NAME = 201;
constexpr rcl_ret_t RCL_RET_NODE_INVALID_NAMESPACE = 202;
constexpr rcl_ret_t RCL_RET_PUBLISHER_INVALID = 300;
constexpr rcl_ret_t RCL_RET_SUBSCRIPTION_INVALID = 400;
constexpr rcl_ret_t RCL_RET_INVALID_ROS_ARGS = 1003;

// Common part of the failures reported by the layer beneath; `message` is the
// bare text, `formatted_message` adds ", at <file>:<line>".
class RCLErrorBase
{
public:
  RCLErrorBase(rcl_ret_t ret, std::string message, std::string file, std::size_t line);
  virtual ~RCLErrorBase() = default;

  rcl_ret_t ret;
  std::string message;
  std::string file;
  std::size_t line;
  std::string formatted_message;
};

// The constructors take the prefix already joined ("<prefix>: "), so
// what() = prefix + formatted_message; throw_from_rcl_error() joins it.
class RCLError : public RCLErrorBase, public std::runtime_error
{
public:
  RCLError(const RCLErrorBase & base_exc, const std::string & prefix);
};

class RCLBadAlloc : public RCLErrorBase, public std::bad_alloc
{
public:
  explicit RCLBadAlloc(const RCLErrorBase & base_exc);
};

class RCLInvalidArgument : public RCLErrorBase, public std::invalid_argument
{
public:
  RCLInvalidArgument(const RCLErrorBase & base_exc, const std::string & prefix);
};

class RCLInvalidROSArgsError : public RCLErrorBase, public std::runtime_error
{
public:
  RCLInvalidROSArgsError(const RCLErrorBase & base_exc, const std::string & prefix);
};

// ROS arguments the parser did not recognise.
// what(): "found unknown ROS arguments: '<a>', '<b>'"
class UnknownROSArgsError : public std::runtime_error
{
public:
  explicit UnknownROSArgsError(std::vector<std::string> && unknown_ros_args_in);

  const std::vector<std::string> unknown_ros_args;
};

// Throws the exception type that matches `ret`, what() = prefix + ": " + text.
[[noreturn]] void throw_from_rcl_error(
  rcl_ret_t ret, const std::string & prefix, const RCLErrorBase & error);

class InvalidEventError : public std::runtime_error
{
public:
  InvalidEventError() : std::runtime_error("event is invalid") {}
};

class InvalidParametersException : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

class UnimplementedError : public std::runtime_error
{
public:
  UnimplementedError() : std::runtime_error("This code is unimplemented.") {}
  explicit UnimplementedError(const std::string & msg) : std::runtime_error(msg) {}
};

}  // namespace exceptions
}  // namespace rclcpp
