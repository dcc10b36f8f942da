// Options for rclcpp::init / Context::init.
#pragma once

#include <cstddef>

namespace rclcpp
{

class InitOptions
{
public:
  // Whether the signal handlers shut this context down on SIGINT/SIGTERM.
  bool shutdown_on_signal = true;

  InitOptions() = default;
  virtual ~InitOptions() = default;

  // Whether init configures the console logging of the process (done once).
  bool auto_initialize_logging() const
  {
    return initialize_logging_;
  }
  InitOptions & auto_initialize_logging(bool initialize_logging)
  {
    initialize_logging_ = initialize_logging;
    return *this;
  }

  // Domain id; by default taken from ROS_DOMAIN_ID at init (0 when unset).
  void set_domain_id(std::size_t domain_id)
  {
    domain_id_ = domain_id;
    domain_id_set_ = true;
  }
  void use_default_domain_id()
  {
    domain_id_set_ = false;
  }
  // Only meaningful when a domain id was set explicitly.
  std::size_t get_domain_id() const
  {
    return domain_id_;
  }
  bool domain_id_is_set() const
  {
    return domain_id_set_;
  }

private:
  bool initialize_logging_ = true;
  bool domain_id_set_ = false;
  std::size_t domain_id_ = 0;
};

}  // namespace rclcpp
