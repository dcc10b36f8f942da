#include "rclcpp/executor.hpp"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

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
  // Our own references keep each subscription alive through its callback,
  // even when another thread drops it meanwhile.
  std::vector<std::shared_ptr<SubscriptionBase>> ready;
  for (const auto & node : nodes) {
    auto subscriptions = node->core()->subscriptions();
    ready.insert(ready.end(), subscriptions.begin(), subscriptions.end());
  }
  // Every reader is tried on every round. The readers take turns, one sample
  // each, and leave the round when empty or when they have had their share.
  // The share is a fixed count, not the samples present when the round
  // starts: a deep history cannot then hold the thread longer than a shallow
  // one, and a count needs no look into the reader. It is more than one so
  // that the sweep over idle readers is paid once per many samples. A reader
  // left with samples took one, so the next round follows without waiting
  // for a notification.
  constexpr int kSharePerRound = 32;
  bool ran = false;
  for (int turn = 0; turn < kSharePerRound && !ready.empty(); ++turn) {
    std::size_t still_ready = 0;
    for (std::size_t i = 0; i < ready.size(); ++i) {
      if (!context_->is_valid()) {
        return ran;
      }
      if (ready[i]->take_and_dispatch()) {
        ran = true;
        if (still_ready != i) {
          ready[still_ready] = std::move(ready[i]);
        }
        ++still_ready;
      }
    }
    ready.resize(still_ready);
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
