// SIGINT / SIGTERM handling: the asynchronous handler only chains to a
// previous real handler and wakes a dedicated thread, which logs and shuts
// down every live context that asked for it (InitOptions::shutdown_on_signal).
#pragma once

#include "rclcpp/utilities.hpp"

namespace qz_rcl
{

bool install_signal_handlers(rclcpp::SignalHandlerOptions options);
bool uninstall_signal_handlers();
bool signal_handlers_installed();
rclcpp::SignalHandlerOptions current_signal_handler_options();

}  // namespace qz_rcl
