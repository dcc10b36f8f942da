// Where a subscription gets the message it fills. The default allocates one
// fresh message per received sample.
#pragma once

#include <memory>

namespace rclcpp::message_memory_strategy
{

template <typename MessageT, typename AllocatorT = std::allocator<void>>
class MessageMemoryStrategy
{
public:
  using SharedPtr = std::shared_ptr<MessageMemoryStrategy>;

  virtual ~MessageMemoryStrategy() = default;

  static SharedPtr create_default()
  {
    return std::make_shared<MessageMemoryStrategy>();
  }

  virtual std::shared_ptr<MessageT> borrow_message()
  {
    return std::make_shared<MessageT>();
  }
  virtual void return_message(std::shared_ptr<MessageT> & message)
  {
    message.reset();
  }
};

}  // namespace rclcpp::message_memory_strategy
