// A typed publisher: a thin wrapper over PublisherBase.
#pragma once

#include <memory>
#include <stdexcept>

#include "rclcpp/publisher_base.hpp"
#include "rclcpp/publisher_options.hpp"

namespace rclcpp
{

// Adds only typed publish overloads; topic, counts, QoS and acknowledgement waiting all come from
// PublisherBase.
template <typename MessageT, typename AllocatorT = std::allocator<void>>
class Publisher : public PublisherBase
{
public:
  using SharedPtr = std::shared_ptr<Publisher>;
  using ConstSharedPtr = std::shared_ptr<const Publisher>;
  using WeakPtr = std::weak_ptr<Publisher>;
  using ROSMessageType = MessageT;

  using PublisherBase::PublisherBase;

  // Passed by address; the base serializes it during the call, so the caller keeps ownership.
  void publish(const MessageT & message)
  {
    publish_type_erased(&message);
  }

  template <typename DeleterT>
  void publish(std::unique_ptr<MessageT, DeleterT> message)
  {
    // A null pointer throws before anything is serialized or written.
    if (!message) {
      throw std::runtime_error("cannot publish msg which is a null pointer");
    }
    // The message is freed when `message` is destroyed, after the write returns.
    publish_type_erased(message.get());
  }
};

}  // namespace rclcpp
