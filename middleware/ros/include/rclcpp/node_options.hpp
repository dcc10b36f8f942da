// Options a node is created with.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rclcpp
{

class Context;

// Setters return NodeOptions & so calls chain, e.g.
// NodeOptions().use_intra_process_comms(true).enable_rosout(false); each getter reads back what
// was last set.
class NodeOptions
{
public:
  NodeOptions();

  // The context the node belongs to; the global default context when unset.
  std::shared_ptr<Context> context() const;
  NodeOptions & context(std::shared_ptr<Context> context);

  // Node-local ROS arguments, e.g. {"--ros-args", "-r", "__node:=other"}.
  const std::vector<std::string> & arguments() const
  {
    // Returned by reference, so it stays valid only while this NodeOptions lives and is not
    // reassigned.
    return arguments_;
  }
  NodeOptions & arguments(const std::vector<std::string> & arguments);

  bool use_global_arguments() const
  {
    return use_global_arguments_;
  }
  NodeOptions & use_global_arguments(bool use_global_arguments);

  bool enable_rosout() const
  {
    return enable_rosout_;
  }
  NodeOptions & enable_rosout(bool enable_rosout);

  bool use_intra_process_comms() const
  {
    return use_intra_process_comms_;
  }
  NodeOptions & use_intra_process_comms(bool use_intra_process_comms);

  bool start_parameter_services() const
  {
    return start_parameter_services_;
  }
  NodeOptions & start_parameter_services(bool start_parameter_services);

  bool start_parameter_event_publisher() const
  {
    return start_parameter_event_publisher_;
  }
  NodeOptions & start_parameter_event_publisher(bool start_parameter_event_publisher);

private:
  // Left empty until the context setter is called; the getter then answers with the global default
  // context.
  std::shared_ptr<Context> context_;
  std::vector<std::string> arguments_;
  // Defaults: global arguments apply, rosout is enabled, intra-process comms are off, and
  // parameter services and the parameter event publisher start.
  bool use_global_arguments_ = true;
  bool enable_rosout_ = true;
  bool use_intra_process_comms_ = false;
  bool start_parameter_services_ = true;
  bool start_parameter_event_publisher_ = true;
};

}  // namespace rclcpp
