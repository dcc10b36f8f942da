// The source of header stamps for messages converted into ROS.
#pragma once

#include <builtin_interfaces/msg/time.hpp>

namespace QzRos2Bridge {

// Conversions of stamped types read it once per message; the relays back it
// with the node's clock, tests with a fixed time.
class StampClock {
 public:
  virtual ~StampClock() = default;
  virtual builtin_interfaces::msg::Time Now() const = 0;
};

}  // namespace QzRos2Bridge
