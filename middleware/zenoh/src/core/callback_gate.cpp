#include "core/callback_gate.hpp"

#include <algorithm>
#include <vector>

namespace zenoh::detail {
namespace {
// Gates whose callback the current thread is running, innermost last.
thread_local std::vector<const CallbackGate*> t_running;
}  // namespace

void CallbackGate::set_finish(UniqueFunction<void()> finish) {
  std::lock_guard lock(mutex_);
  finish_ = std::move(finish);
}

std::size_t CallbackGate::calls_on_this_thread() const {
  return static_cast<std::size_t>(std::count(t_running.begin(), t_running.end(), this));
}

bool CallbackGate::enter() {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  ++active_;
  t_running.push_back(this);
  return true;
}

void CallbackGate::leave() {
  std::unique_lock lock(mutex_);
  auto it = std::find(t_running.rbegin(), t_running.rend(), this);
  if (it != t_running.rend()) t_running.erase(std::next(it).base());
  --active_;
  if (closed_) {
    idle_.notify_all();
    if (active_ == 0 && finish_pending_) run_finish(lock);
  }
}

void CallbackGate::close() {
  std::unique_lock lock(mutex_);
  if (closed_) return;
  closed_ = true;
  const std::size_t mine = calls_on_this_thread();
  idle_.wait(lock, [&] { return active_ <= mine; });
  if (active_ > 0) {
    finish_pending_ = true;  // we are inside our own callback: the outermost leave() finishes
    return;
  }
  run_finish(lock);
}

bool CallbackGate::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void CallbackGate::run_finish(std::unique_lock<std::mutex>& lock) {
  finish_pending_ = false;
  auto finish = std::move(finish_);
  lock.unlock();  // never hold our lock while user code runs
  if (finish) finish();
}

}  // namespace zenoh::detail
