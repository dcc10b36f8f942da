// Options of a subscription beyond its QoS. All keep rclcpp's defaults here.
#pragma once

#include <memory>

#include "rclcpp/publisher_options.hpp"

namespace rclcpp
{

template <typename AllocatorT = std::allocator<void>>
struct SubscriptionOptionsWithAllocator
{
  IntraProcessSetting use_intra_process_comm = IntraProcessSetting::NodeDefault;
  bool use_default_callbacks = true;
  bool ignore_local_publications = false;
  std::shared_ptr<AllocatorT> allocator;
};

using SubscriptionOptions = SubscriptionOptionsWithAllocator<std::allocator<void>>;

}  // namespace rclcpp
