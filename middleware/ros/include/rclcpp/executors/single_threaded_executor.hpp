// The executor rclcpp::spin uses: everything on the calling thread.
#pragma once

#include "rclcpp/executor.hpp"

namespace rclcpp::executors
{

class SingleThreadedExecutor : public rclcpp::Executor
{
public:
  using SharedPtr = std::shared_ptr<SingleThreadedExecutor>;

  explicit SingleThreadedExecutor(const ExecutorOptions & options = ExecutorOptions());
  ~SingleThreadedExecutor() override;

  void spin() override;
};

}  // namespace rclcpp::executors
