// A typed subscription: a thin wrapper over SubscriptionBase that makes the
// message, takes the sample into it and runs the callback.
#pragma once

#include <memory>
#include <utility>

#include "rclcpp/detail/any_subscription_callback.hpp"
#include "rclcpp/message_memory_strategy.hpp"
#include "rclcpp/subscription_base.hpp"
#include "rclcpp/subscription_options.hpp"

namespace rclcpp
{

template <typename MessageT, typename AllocatorT = std::allocator<void>>
class Subscription : public SubscriptionBase
{
public:
  using SharedPtr = std::shared_ptr<Subscription>;
  using ConstSharedPtr = std::shared_ptr<const Subscription>;
  using WeakPtr = std::weak_ptr<Subscription>;
  using ROSMessageType = MessageT;
  using MessageMemoryStrategyType =
    message_memory_strategy::MessageMemoryStrategy<MessageT, AllocatorT>;

  // The core goes to SubscriptionBase; the callback is forwarded into AnySubscriptionCallback,
  // which later decides unique or shared delivery.
  template <typename CallbackT>
  Subscription(std::shared_ptr<detail::SubscriptionCore> core, CallbackT && callback)
  : SubscriptionBase(std::move(core)), callback_(std::forward<CallbackT>(callback))
  {
  }

protected:
  // Allocates a fresh message for every take, choosing unique_ptr or shared_ptr by what the stored
  // callback accepts, so neither path copies the message.
  bool take_and_dispatch() override
  {
    if (callback_.wants_unique()) {
      auto message = std::make_unique<MessageT>();
      // With no sample waiting, the empty message is dropped and false tells the caller nothing
      // was dispatched.
      if (!take_type_erased(message.get())) {
        return false;
      }
      callback_.dispatch(std::move(message));
    } else {
      auto message = std::make_shared<MessageT>();
      if (!take_type_erased(message.get())) {
        return false;
      }
      callback_.dispatch(std::move(message));
    }
    // Reached only after the callback has run with a taken message.
    return true;
  }

private:
  detail::AnySubscriptionCallback<MessageT> callback_;
};

}  // namespace rclcpp
