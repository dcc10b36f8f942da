/*
 * SubscriptionBase is a handle over a shared SubscriptionCore. It forwards the topic name,
 * publisher count, QoS and type-erased take to that core.
 */
#include "rclcpp/subscription_base.hpp"

#include "rclcpp/detail/subscription_core.hpp"

namespace rclcpp
{

SubscriptionBase::SubscriptionBase(std::shared_ptr<detail::SubscriptionCore> core)
: core_(std::move(core))
{
}

SubscriptionBase::~SubscriptionBase() = default;

const char * SubscriptionBase::get_topic_name() const
{
  return core_->topic_name().c_str();
}

std::size_t SubscriptionBase::get_publisher_count() const
{
  return core_->publisher_count();
}

QoS SubscriptionBase::get_actual_qos() const
{
  return core_->qos();
}

// Returns the core's result; the message pointer is passed through without interpretation.
bool SubscriptionBase::take_type_erased(void * message)
{
  return core_->take(message);
}

}  // namespace rclcpp
