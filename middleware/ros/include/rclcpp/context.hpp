// The init/shutdown state that nodes, executors and the signal handlers share.
// One global default context exists (rclcpp/contexts/default_context.hpp);
// rclcpp::init and rclcpp::shutdown act on it.
//
// For the executor: register an on-shutdown callback to be woken when the
// context shuts down (from any thread, signal handlers included); callbacks
// run on the thread calling shutdown(), with no lock of the context held.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "rclcpp/init_options.hpp"

namespace qz_rcl
{
struct RclContext;
}  // namespace qz_rcl

namespace rclcpp
{

class ContextAlreadyInitialized : public std::runtime_error
{
public:
  ContextAlreadyInitialized() : std::runtime_error("context is already initialized") {}
};

class Context;

class ShutdownCallbackHandle
{
  friend class Context;

public:
  using ShutdownCallbackType = std::function<void()>;

private:
  std::weak_ptr<ShutdownCallbackType> callback;
};

using OnShutdownCallbackHandle = ShutdownCallbackHandle;
using PreShutdownCallbackHandle = ShutdownCallbackHandle;

class Context : public std::enable_shared_from_this<Context>
{
public:
  using SharedPtr = std::shared_ptr<Context>;
  using WeakPtr = std::weak_ptr<Context>;
  using OnShutdownCallback = OnShutdownCallbackHandle::ShutdownCallbackType;
  using PreShutdownCallback = PreShutdownCallbackHandle::ShutdownCallbackType;

  Context();
  Context(const Context &) = delete;
  Context & operator=(const Context &) = delete;
  // Shuts down with reason "context destructor was called while still not shutdown".
  virtual ~Context();

  // Parses the ROS arguments and makes the context valid. Throws
  // ContextAlreadyInitialized when valid, the rcl exception types for bad
  // arguments or environment, UnknownROSArgsError for unknown ROS arguments.
  virtual void init(
    int argc, char const * const * argv, const InitOptions & init_options = InitOptions());

  bool is_valid() const;
  const InitOptions & get_init_options() const;
  InitOptions get_init_options();
  std::size_t get_domain_id() const;
  std::string shutdown_reason() const;

  // Returns false (and does nothing) when the context is not valid.
  virtual bool shutdown(const std::string & reason);

  OnShutdownCallback on_shutdown(OnShutdownCallback callback);
  OnShutdownCallbackHandle add_on_shutdown_callback(OnShutdownCallback callback);
  bool remove_on_shutdown_callback(const OnShutdownCallbackHandle & callback_handle);
  std::vector<OnShutdownCallback> get_on_shutdown_callbacks() const;

  PreShutdownCallbackHandle add_pre_shutdown_callback(PreShutdownCallback callback);
  bool remove_pre_shutdown_callback(const PreShutdownCallbackHandle & callback_handle);
  std::vector<PreShutdownCallback> get_pre_shutdown_callbacks() const;

  // Sleeps unless interrupted by shutdown; returns true when the full time passed.
  bool sleep_for(const std::chrono::nanoseconds & nanoseconds);
  void interrupt_all_sleep_for();

  // The parsed arguments and the settings init read from the environment;
  // null before the first init. Internal to the client library.
  std::shared_ptr<qz_rcl::RclContext> get_rcl_context();
  std::shared_ptr<const qz_rcl::RclContext> get_rcl_context() const;

private:
  enum class State
  {
    NotInitialized,
    Valid,
    ShuttingDown,
    ShutDown
  };

  mutable std::recursive_mutex init_mutex_;
  // Valid and ShuttingDown (pre-shutdown callbacks running) count as valid.
  std::atomic<State> state_{State::NotInitialized};
  std::shared_ptr<qz_rcl::RclContext> rcl_context_;
  InitOptions init_options_;
  std::string shutdown_reason_;

  mutable std::mutex callbacks_mutex_;
  std::vector<std::shared_ptr<OnShutdownCallback>> on_shutdown_callbacks_;
  std::vector<std::shared_ptr<PreShutdownCallback>> pre_shutdown_callbacks_;

  std::mutex sleep_mutex_;
  std::condition_variable sleep_condition_;
  std::size_t sleep_interrupt_generation_ = 0;

  bool logging_configured_ = false;
};

std::vector<Context::SharedPtr> get_contexts();

}  // namespace rclcpp
