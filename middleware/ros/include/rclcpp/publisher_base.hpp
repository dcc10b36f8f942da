// The untyped half of a publisher: one DDS writer on one topic.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "rclcpp/qos.hpp"

namespace rclcpp
{

namespace detail
{
class PublisherCore;
}

class PublisherBase
{
public:
  using SharedPtr = std::shared_ptr<PublisherBase>;

  explicit PublisherBase(std::shared_ptr<detail::PublisherCore> core);
  virtual ~PublisherBase();

  PublisherBase(const PublisherBase &) = delete;
  PublisherBase & operator=(const PublisherBase &) = delete;

  // The resolved absolute topic name, e.g. "/chatter".
  const char * get_topic_name() const;
  // Matched subscriptions, local and remote.
  std::size_t get_subscription_count() const;
  QoS get_actual_qos() const;
  // Waits until every matched reliable subscription acknowledged everything
  // published so far; false when `timeout` (negative: no limit) passed first.
  bool wait_for_all_acked(std::chrono::nanoseconds timeout = std::chrono::nanoseconds(-1)) const;

protected:
  // Serializes `message` (of this publisher's type) and writes it. Silent when
  // the context has been shut down.
  void publish_type_erased(const void * message) const;

private:
  std::shared_ptr<detail::PublisherCore> core_;
};

}  // namespace rclcpp
