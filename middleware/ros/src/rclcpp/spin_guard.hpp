// Marks an executor as spinning for one spin call.
#pragma once

#include <atomic>
#include <stdexcept>

#include "rclcpp/executor.hpp"

namespace rclcpp
{

// Clears the spinning flag however spin() ends, exceptions included.
class Executor::SpinGuard
{
public:
  explicit SpinGuard(std::atomic<bool> & spinning) : spinning_(spinning)
  {
    if (spinning_.exchange(true)) {
      throw std::runtime_error("spin() called while already spinning");
    }
  }
  ~SpinGuard()
  {
    spinning_.store(false);
  }
  SpinGuard(const SpinGuard &) = delete;
  SpinGuard & operator=(const SpinGuard &) = delete;

private:
  std::atomic<bool> & spinning_;
};

}  // namespace rclcpp
