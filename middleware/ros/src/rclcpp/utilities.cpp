/*
 * Free functions around the process-wide default context and qz_rcl's signal handlers. Each call
 * that takes a context uses the global default when it is given null. init sets up the default
 * context before installing signal handlers. shutdown removes the handlers only when the context
 * it shuts down is the default one.
 */
#include "rclcpp/utilities.hpp"

#include <string>
#include <vector>

#include "rcl/arguments.hpp"
#include "rcl/signal_handler.hpp"

#include "rclcpp/contexts/default_context.hpp"

namespace rclcpp
{

namespace
{

Context::SharedPtr or_default(Context::SharedPtr context)
{
  return context ? context : contexts::get_global_default_context();
}

}  // namespace

void init(
  int argc, char const * const * argv, const InitOptions & init_options,
  SignalHandlerOptions signal_handler_options)
{
  contexts::get_global_default_context()->init(argc, argv, init_options);
  // Only after a successful init, so a failed one leaves signals alone.
  install_signal_handlers(signal_handler_options);
}

bool install_signal_handlers(SignalHandlerOptions signal_handler_options)
{
  return qz_rcl::install_signal_handlers(signal_handler_options);
}

bool signal_handlers_installed()
{
  return qz_rcl::signal_handlers_installed();
}

SignalHandlerOptions get_current_signal_handler_options()
{
  return qz_rcl::current_signal_handler_options();
}

bool uninstall_signal_handlers()
{
  return qz_rcl::uninstall_signal_handlers();
}

std::vector<std::string> remove_ros_arguments(int argc, char const * const * argv)
{
  std::vector<std::string> args;
  // Stops at once on a null argv and skips null entries; argv[0] is copied too, so the parser sees
  // it.
  for (int i = 0; i < argc && argv != nullptr; ++i) {
    if (argv[i] != nullptr) {
      args.emplace_back(argv[i]);
    }
  }
  // Throws with the given message when parsing fails; otherwise only the arguments not meant for
  // ROS are returned.
  return qz_rcl::parse_arguments_or_throw(args, "failed to parse arguments").non_ros_args;
}

std::vector<std::string> init_and_remove_ros_arguments(
  int argc, char const * const * argv, const InitOptions & init_options)
{
  init(argc, argv, init_options);
  return remove_ros_arguments(argc, argv);
}

bool ok(Context::SharedPtr context)
{
  return or_default(std::move(context))->is_valid();
}

bool shutdown(Context::SharedPtr context, const std::string & reason)
{
  const auto default_context = contexts::get_global_default_context();
  const Context::SharedPtr target = or_default(std::move(context));
  const bool result = target->shutdown(reason);
  // This is a pointer comparison, so passing the default context explicitly also removes the
  // handlers. The result of that removal is not reported.
  if (target == default_context) {
    uninstall_signal_handlers();
  }
  return result;
}

void on_shutdown(std::function<void()> callback, Context::SharedPtr context)
{
  or_default(std::move(context))->on_shutdown(std::move(callback));
}

bool sleep_for(const std::chrono::nanoseconds & nanoseconds, Context::SharedPtr context)
{
  return or_default(std::move(context))->sleep_for(nanoseconds);
}

}  // namespace rclcpp
