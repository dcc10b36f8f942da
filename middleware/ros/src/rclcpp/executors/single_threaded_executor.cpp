/*
 * SingleThreadedExecutor adds only spin, which runs the base class's waiting loop on the calling
 * thread while a SpinGuard holds spinning_.
 */
#include "rclcpp/executors/single_threaded_executor.hpp"

#include "rclcpp/spin_guard.hpp"

namespace rclcpp::executors
{

SingleThreadedExecutor::SingleThreadedExecutor(const ExecutorOptions & options) : Executor(options)
{
}

SingleThreadedExecutor::~SingleThreadedExecutor() = default;

void SingleThreadedExecutor::spin()
{
  SpinGuard guard(spinning_);
  spin_until_stopped();
}

}  // namespace rclcpp::executors
