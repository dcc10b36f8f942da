#pragma once
// One outstanding get: where its replies go and how many sources must still
// finish before its drop callback runs (exactly once, also on timeout).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/callback_gate.hpp"
#include "core/guarded_call.hpp"
#include "zenoh/detail/unique_function.hxx"
#include "zenoh/sample.hxx"

namespace zenoh::detail {

class GetState {
 public:
  using Clock = std::chrono::steady_clock;

  GetState(std::string key, Clock::time_point deadline, UniqueFunction<void(Reply&)> on_reply,
           UniqueFunction<void()> on_drop)
      : key(std::move(key)), deadline(deadline), on_reply_(std::move(on_reply)) {
    gate_.set_finish([this, drop = std::move(on_drop)]() mutable {
      on_reply_ = {};
      if (drop) guarded_call("get drop", [&] { drop(); });
      drop = {};
    });
  }

  /// One more source whose end is awaited (call before it can finish).
  void add_source() { pending_.fetch_add(1); }
  /// A source ended; the last one ends the get.
  void finish_source() {
    if (pending_.fetch_sub(1) == 1) complete();
  }
  void deliver(Reply& reply) {
    CallbackGate::Scope scope(gate_);
    if (scope && on_reply_) guarded_call("get reply", [&] { on_reply_(reply); });
  }
  /// Ends the get now (timeout, session close); later replies are dropped.
  void complete() {
    if (!done_.exchange(true)) gate_.close();
  }
  bool done() const { return done_.load(); }

  const std::string key;
  const Clock::time_point deadline;
  const std::uint64_t serial = next_serial();

 private:
  static std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> n{0};
    return ++n;
  }
  UniqueFunction<void(Reply&)> on_reply_;
  CallbackGate gate_;
  std::atomic<int> pending_{1};  // the dispatching call itself holds one
  std::atomic<bool> done_{false};
};

}  // namespace zenoh::detail
