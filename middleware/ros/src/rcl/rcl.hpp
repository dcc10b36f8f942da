// Internal API of the rcl-like core beneath the rclcpp-shaped headers:
// arguments, the context data, name rules and resolution, console logging
// and error reporting. Node, executor and DDS code include this header.
//
//   - the global context: rclcpp::contexts::get_global_default_context();
//     its get_rcl_context() holds the parsed global arguments, domain id and
//     discovery settings (rcl_context.hpp); add_on_shutdown_callback() wakes
//     an executor on shutdown, signals included.
//   - node names: resolve_node_names(); topic names: resolve_topic_name()
//     (names.hpp); a node's own arguments: parse_node_arguments().
//   - context checks where rclcpp creates a guard condition:
//     check_context_for_guard_condition() (errors.hpp).
//   - logging: logger_is_enabled_for(), log_message() (console_log.hpp).
#pragma once

#include "arguments.hpp"
#include "console_log.hpp"
#include "errors.hpp"
#include "log_severity.hpp"
#include "names.hpp"
#include "rcl_context.hpp"

#include "rclcpp/context.hpp"
#include "rclcpp/contexts/default_context.hpp"
#include "rclcpp/exceptions/exceptions.hpp"
