/*
 * PublisherBase is a handle over a shared PublisherCore, such as one made by
 * Node::make_publisher_core. It forwards every query, the acknowledgement wait and the type-erased
 * publish to that core unchanged.
 */
#include "rclcpp/publisher_base.hpp"

#include "rclcpp/detail/publisher_core.hpp"

namespace rclcpp
{

PublisherBase::PublisherBase(std::shared_ptr<detail::PublisherCore> core) : core_(std::move(core))
{
}

PublisherBase::~PublisherBase() = default;

const char * PublisherBase::get_topic_name() const
{
  return core_->topic_name().c_str();
}

std::size_t PublisherBase::get_subscription_count() const
{
  return core_->subscription_count();
}

QoS PublisherBase::get_actual_qos() const
{
  return core_->qos();
}

bool PublisherBase::wait_for_all_acked(std::chrono::nanoseconds timeout) const
{
  return core_->wait_for_all_acked(timeout);
}

void PublisherBase::publish_type_erased(const void * message) const
{
  core_->publish(message);
}

}  // namespace rclcpp
