// The untyped half of a subscription: one DDS reader on one topic.
#pragma once

#include <cstddef>
#include <memory>

#include "rclcpp/qos.hpp"

namespace rclcpp
{

class Executor;

namespace detail
{
class SubscriptionCore;
}

class SubscriptionBase
{
public:
  using SharedPtr = std::shared_ptr<SubscriptionBase>;

  explicit SubscriptionBase(std::shared_ptr<detail::SubscriptionCore> core);
  virtual ~SubscriptionBase();

  SubscriptionBase(const SubscriptionBase &) = delete;
  SubscriptionBase & operator=(const SubscriptionBase &) = delete;

  // The resolved absolute topic name, e.g. "/chatter".
  const char * get_topic_name() const;
  // Matched publishers, local and remote.
  std::size_t get_publisher_count() const;
  QoS get_actual_qos() const;

  // Takes the oldest received sample into `message` (of this subscription's
  // type). False when there is none. Malformed samples are logged and skipped.
  bool take_type_erased(void * message);

protected:
  // Takes one sample and runs the user callback with it on the calling
  // thread. False when nothing was waiting.
  virtual bool take_and_dispatch() = 0;

private:
  friend class Executor;

  std::shared_ptr<detail::SubscriptionCore> core_;
};

}  // namespace rclcpp
