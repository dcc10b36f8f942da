/*
 * Stores node settings through chained setters. Each setter overwrites one field and returns
 * *this, so calls can be strung together, as in
 * NodeOptions().context(c).use_global_arguments(false).
 */
#include "rclcpp/node_options.hpp"

namespace rclcpp
{

NodeOptions::NodeOptions() = default;

// May be null when never set; Node then falls back to the global default context.
std::shared_ptr<Context> NodeOptions::context() const
{
  return context_;
}

NodeOptions & NodeOptions::context(std::shared_ptr<Context> context)
{
  context_ = std::move(context);
  return *this;
}

// Replaces any earlier argument list with a copy of the given one rather than appending to it.
NodeOptions & NodeOptions::arguments(const std::vector<std::string> & arguments)
{
  arguments_ = arguments;
  return *this;
}

NodeOptions & NodeOptions::use_global_arguments(bool use_global_arguments)
{
  use_global_arguments_ = use_global_arguments;
  return *this;
}

NodeOptions & NodeOptions::enable_rosout(bool enable_rosout)
{
  enable_rosout_ = enable_rosout;
  return *this;
}

NodeOptions & NodeOptions::use_intra_process_comms(bool use_intra_process_comms)
{
  use_intra_process_comms_ = use_intra_process_comms;
  return *this;
}

NodeOptions & NodeOptions::start_parameter_services(bool start_parameter_services)
{
  start_parameter_services_ = start_parameter_services;
  return *this;
}

NodeOptions & NodeOptions::start_parameter_event_publisher(bool start_parameter_event_publisher)
{
  start_parameter_event_publisher_ = start_parameter_event_publisher;
  return *this;
}

}  // namespace rclcpp
