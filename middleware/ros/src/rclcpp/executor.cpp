#include "rclcpp/executor.hpp"

#include <algorithm>
#include <stdexcept>

#include "executor/wake_signal.hpp"
#include "rcl/rcl.hpp"
#include "rclcpp/detail/node_core.hpp"
#include "rclcpp/node.hpp"
#include "rclcpp/spin_guard.hpp"

namespace rclcpp
{

struct Executor::State
{
  std::mutex mutex;
  std::vector<node_interfaces::NodeBaseInterface::WeakPtr> nodes;
  std::shared_ptr<Context> context;
  OnShutdownCallbackHandle shutdown_handle;
};

ExecutorOptions::ExecutorOptions() : context(contexts::get_global_default_context()) {}

Executor::Executor(const ExecutorOptions & options)
: context_(options.context ? options.context : contexts::get_global_default_context()),
  state_(std::make_shared<State>())
{
  qz_rcl::check_context_for_guard_condition(context_.get(), "failed to create guard condition");
  state_->context = context_;
  state_->shutdown_handle =
    context_->add_on_shutdown_callback([] { qz_executor::WakeSignal::instance().notify(); });
}

Executor::~Executor()
{
  context_->remove_on_shutdown_callback(state_->shutdown_handle);
}

void Executor::add_node(node_interfaces::NodeBaseInterface::SharedPtr node, bool notify)
{
  if (!node) {
    throw std::invalid_argument("node argument is null");
  }
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto & known : state_->nodes) {
      if (known.lock() == node) {
        throw std::runtime_error(
          "Node '" + std::string(node->get_fully_qualified_name()) +
          "' has already been added to an executor.");
      }
    }
    state_->nodes.push_back(node);
  }
  if (notify) {
    qz_executor::WakeSignal::instance().notify();
  }
}

void Executor::add_node(const std::shared_ptr<Node> & node, bool notify)
{
  if (!node) {
    throw std::invalid_argument("node argument is null");
  }
  add_node(node->get_node_base_interface(), notify);
}

void Executor::remove_node(node_interfaces::NodeBaseInterface::SharedPtr node, bool notify)
{
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto & nodes = state_->nodes;
    nodes.erase(
      std::remove_if(
        nodes.begin(), nodes.end(),
        [&node](const auto & known) {
          auto live = known.lock();
          return !live || live == node;
        }),
      nodes.end());
  }
  if (notify) {
    qz_executor::WakeSignal::instance().notify();
  }
}

void Executor::remove_node(const std::shared_ptr<Node> & node, bool notify)
{
  if (node) {
    remove_node(node->get_node_base_interface(), notify);
  }
}

bool Executor::keep_spinning() const
{
  return spinning_.load() && context_->is_valid();
}

bool Executor::run_ready_round()
{
  std::vector<node_interfaces::NodeBaseInterface::SharedPtr> nodes;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto & weak : state_->nodes) {
      if (auto node = weak.lock()) {
        nodes.push_back(std::move(node));
      }
    }
  }
  bool ran = false;
  for (const auto & node : nodes) {
    // Our own references keep each subscription alive through its callback,
    // even when another thread drops it meanwhile.
    for (const auto & subscription : node->core()->subscriptions()) {
      // Drain each reader: its history is the only queue, and a sample left
      // behind waits for the next notification.
      while (true) {
        if (!context_->is_valid()) {
          return ran;
        }
        if (!subscription->take_and_dispatch()) {
          break;
        }
        ran = true;
      }
    }
  }
  return ran;
}

void Executor::spin_until_stopped()
{
  auto & signal = qz_executor::WakeSignal::instance();
  while (true) {
    // Read the generation before checking, so a wake-up in between is not lost.
    const auto seen = signal.generation();
    if (!keep_spinning()) {
      return;
    }
    if (!run_ready_round()) {
      signal.wait(seen, std::chrono::nanoseconds(-1));
    }
  }
}

void Executor::spin_some(std::chrono::nanoseconds max_duration)
{
  SpinGuard guard(spinning_);
  const auto start = std::chrono::steady_clock::now();
  while (keep_spinning() && run_ready_round()) {
    if (max_duration.count() > 0 && std::chrono::steady_clock::now() - start >= max_duration) {
      break;
    }
  }
}

void Executor::spin_once(std::chrono::nanoseconds timeout)
{
  SpinGuard guard(spinning_);
  auto & signal = qz_executor::WakeSignal::instance();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto seen = signal.generation();
    if (!keep_spinning() || run_ready_round()) {
      return;
    }
    if (timeout.count() < 0) {
      signal.wait(seen, timeout);
      continue;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds(0)) {
      return;
    }
    signal.wait(seen, std::chrono::duration_cast<std::chrono::nanoseconds>(left));
  }
}

void Executor::cancel()
{
  spinning_.store(false);
  qz_executor::WakeSignal::instance().notify();
}

}  // namespace rclcpp
