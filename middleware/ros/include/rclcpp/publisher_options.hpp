// Options of a publisher beyond its QoS. All keep rclcpp's defaults here.
#pragma once

#include <memory>

namespace rclcpp
{

enum class IntraProcessSetting
{
  Enable,
  Disable,
  NodeDefault
};

template <typename AllocatorT = std::allocator<void>>
struct PublisherOptionsWithAllocator
{
  IntraProcessSetting use_intra_process_comm = IntraProcessSetting::NodeDefault;
  bool use_default_callbacks = true;
  std::shared_ptr<AllocatorT> allocator;
};

using PublisherOptions = PublisherOptionsWithAllocator<std::allocator<void>>;

}  // namespace rclcpp
