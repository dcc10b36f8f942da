// Process-level entry points: init, shutdown, ok, signal handling.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "rclcpp/context.hpp"
#include "rclcpp/init_options.hpp"

namespace rclcpp
{

enum class SignalHandlerOptions
{
  All,  // SIGINT and SIGTERM
  SigInt,
  SigTerm,
  None,
};

// Initialises the global default context, then installs the signal handlers.
void init(
  int argc, char const * const * argv, const InitOptions & init_options = InitOptions(),
  SignalHandlerOptions signal_handler_options = SignalHandlerOptions::All);

// False when already installed. A handled signal shuts down every context
// whose InitOptions::shutdown_on_signal is set, from a dedicated thread.
bool install_signal_handlers(
  SignalHandlerOptions signal_handler_options = SignalHandlerOptions::All);
bool signal_handlers_installed();
SignalHandlerOptions get_current_signal_handler_options();
// Restores the handlers that were there before; false when none installed.
bool uninstall_signal_handlers();

std::vector<std::string> init_and_remove_ros_arguments(
  int argc, char const * const * argv, const InitOptions & init_options = InitOptions());
// The non-ROS arguments, argv[0] first. Throws like init for malformed ROS arguments.
std::vector<std::string> remove_ros_arguments(int argc, char const * const * argv);

bool ok(Context::SharedPtr context = nullptr);

// True when the context was shut down by this call; false when it already was
// (or was never initialised). Shutting the default context down also
// uninstalls the signal handlers.
bool shutdown(
  Context::SharedPtr context = nullptr,
  const std::string & reason = "user called rclcpp::shutdown()");

void on_shutdown(std::function<void()> callback, Context::SharedPtr context = nullptr);

bool sleep_for(const std::chrono::nanoseconds & nanoseconds, Context::SharedPtr context = nullptr);

}  // namespace rclcpp
