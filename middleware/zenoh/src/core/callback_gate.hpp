#pragma once
// Counts the running calls of one entity's callback so that closing it can
// wait for them, without deadlocking when closed from inside such a call, and
// runs the entity's finish step (its drop callback) exactly once, after the last call.
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "zenoh/detail/unique_function.hxx"

namespace zenoh::detail {

class CallbackGate {
 public:
  explicit CallbackGate(UniqueFunction<void()> finish = {}) : finish_(std::move(finish)) {}
  CallbackGate(const CallbackGate&) = delete;
  CallbackGate& operator=(const CallbackGate&) = delete;

  void set_finish(UniqueFunction<void()> finish);

  /// Registers a call; false (and nothing to undo) once closed.
  bool enter();
  /// Ends a call registered by enter().
  void leave();
  /// Refuses new calls and waits until calls on other threads have ended. If
  /// the current thread is inside a call, the finish step runs when it leaves;
  /// otherwise it runs here. Later calls do nothing.
  void close();
  bool closed() const;

  /// RAII enter/leave.
  class Scope {
   public:
    explicit Scope(CallbackGate& g) : gate_(g), entered_(g.enter()) {}
    ~Scope() {
      if (entered_) gate_.leave();
    }
    explicit operator bool() const { return entered_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    CallbackGate& gate_;
    bool entered_;
  };

 private:
  std::size_t calls_on_this_thread() const;
  void run_finish(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t active_ = 0;
  bool closed_ = false;
  bool finish_pending_ = false;
  UniqueFunction<void()> finish_;
};

}  // namespace zenoh::detail
