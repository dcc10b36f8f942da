// What the untyped core needs about a message type: its type support and how
// to make and free one message of it.
#pragma once

#include "rosidl_typesupport_qz/message_type_support.hpp"

namespace rclcpp::detail
{

struct TypeOps
{
  const rosidl_typesupport_qz::MessageTypeSupport * support;
  void * (*create)();
  void (*destroy)(void * message);
};

template <typename MessageT>
const TypeOps & type_ops()
{
  static const TypeOps ops{
    &rosidl_typesupport_qz::get_message_type_support<MessageT>(),
    []() -> void * { return new MessageT(); },
    [](void * message) { delete static_cast<MessageT *>(message); }};
  return ops;
}

}  // namespace rclcpp::detail
