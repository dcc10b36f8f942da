// Runs the callbacks of the subscriptions of its nodes on the thread that
// calls spin().
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "rclcpp/node_interfaces/node_base_interface.hpp"

namespace rclcpp
{

class Context;
class Node;

struct ExecutorOptions
{
  // The global default context.
  ExecutorOptions();

  std::shared_ptr<Context> context;
};

class Executor
{
public:
  // Throws RCLError when the context is not valid (never initialised or shut
  // down), as rclcpp does when it creates the executor's guard condition.
  explicit Executor(const ExecutorOptions & options = ExecutorOptions());
  virtual ~Executor();

  Executor(const Executor &) = delete;
  Executor & operator=(const Executor &) = delete;

  void add_node(node_interfaces::NodeBaseInterface::SharedPtr node, bool notify = true);
  void add_node(const std::shared_ptr<Node> & node, bool notify = true);
  void remove_node(node_interfaces::NodeBaseInterface::SharedPtr node, bool notify = true);
  void remove_node(const std::shared_ptr<Node> & node, bool notify = true);

  // Until the context shuts down or cancel() is called. Throws
  // std::runtime_error when already spinning. Exceptions from callbacks pass.
  virtual void spin() = 0;
  // Runs what is ready now, without waiting, for at most `max_duration` (0: no limit).
  virtual void spin_some(std::chrono::nanoseconds max_duration = std::chrono::nanoseconds(0));
  // Waits up to `timeout` (negative: forever) for work and runs one round of it.
  virtual void spin_once(std::chrono::nanoseconds timeout = std::chrono::nanoseconds(-1));

  // Makes a running spin() return soon; callable from any thread.
  void cancel();
  bool is_spinning() const
  {
    return spinning_.load();
  }

protected:
  // One round: each subscription is tried, and those with samples take turns
  // for a bounded share of them. True when a callback ran.
  bool run_ready_round();
  // Runs rounds until the context shuts down or cancel() is called, sleeping
  // while nothing is ready.
  void spin_until_stopped();
  bool keep_spinning() const;

  class SpinGuard;

  std::shared_ptr<Context> context_;
  std::atomic<bool> spinning_{false};

private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace rclcpp
