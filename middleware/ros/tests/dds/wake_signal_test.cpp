// The executor's wake-up: no notification between reading the generation and
// waiting is lost, and every waiter wakes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "executor/wake_signal.hpp"

namespace
{

using qz_executor::WakeSignal;
using namespace std::chrono_literals;

TEST(WakeSignal, NotificationBeforeTheWaitIsNotLost)
{
  WakeSignal signal;
  const auto seen = signal.generation();
  signal.notify();
  // Returns at once: the generation already moved.
  EXPECT_TRUE(signal.wait(seen, std::chrono::nanoseconds(-1)));
  EXPECT_FALSE(signal.wait(signal.generation(), 0ns));
}

TEST(WakeSignal, WakesEveryWaiterFromAnotherThread)
{
  WakeSignal signal;
  constexpr int kWaiters = 4;
  std::atomic<int> woken{0};
  // `seen` is read before any thread starts, so a notify that comes before a waiter begins waiting
  // still releases it.
  const auto seen = signal.generation();
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      signal.wait(seen, std::chrono::nanoseconds(-1));
      ++woken;
    });
  }
  signal.notify();
  for (auto & waiter : waiters) {
    waiter.join();
  }
  EXPECT_EQ(woken.load(), kWaiters);
}

TEST(WakeSignal, ManyNotifiersAndOneConsumerAgree)
{
  WakeSignal signal;
  constexpr int kNotifiers = 4;
  constexpr int kEach = 1000;
  std::vector<std::thread> notifiers;
  for (int i = 0; i < kNotifiers; ++i) {
    notifiers.emplace_back([&] {
      for (int n = 0; n < kEach; ++n) {
        signal.notify();
      }
    });
  }
  std::uint64_t seen = 0;
  // Several notifies may wake the consumer once, so the loop re-reads the generation after each
  // wake instead of counting wakes. It ends at 4 * 1000 = 4000.
  while (seen < std::uint64_t{kNotifiers} * kEach) {
    signal.wait(seen, std::chrono::nanoseconds(-1));
    seen = signal.generation();
  }
  for (auto & notifier : notifiers) {
    notifier.join();
  }
  // Each notify must add exactly one, with no increment lost under contention.
  EXPECT_EQ(signal.generation(), std::uint64_t{kNotifiers} * kEach);
}

}  // namespace
