// What every message struct carries besides its fields: the smart pointer
// aliases that ROS 2 code expects (`Imu::SharedPtr`, ...), member-wise
// equality, and the declaration of its type support.
#pragma once

#include <memory>

#include "rosidl_typesupport_qz/message_type_support.hpp"

// Inside the struct body. Equality is member-wise, in field order, so two
// messages compare equal exactly when they serialize to the same bytes (NaN
// aside, which compares unequal to itself as in generated ROS code).
#define QZ_ROS_MESSAGE_MEMBERS(Type)                  \
  using Ptr = std::shared_ptr<Type>;                  \
  using ConstPtr = std::shared_ptr<const Type>;       \
  using SharedPtr = std::shared_ptr<Type>;            \
  using ConstSharedPtr = std::shared_ptr<const Type>; \
  using UniquePtr = std::unique_ptr<Type>;            \
  using ConstUniquePtr = std::unique_ptr<const Type>; \
  using WeakPtr = std::weak_ptr<Type>;                \
  using ConstWeakPtr = std::weak_ptr<const Type>;     \
  bool operator==(const Type & other) const = default;

// At namespace scope after the struct; the definition lives in the library.
#define QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(Type)              \
  namespace rosidl_typesupport_qz                              \
  {                                                            \
  template <>                                                  \
  const MessageTypeSupport & get_message_type_support<Type>(); \
  }
