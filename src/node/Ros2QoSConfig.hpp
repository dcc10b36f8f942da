#pragma once

#include <cstdint>
#include <string>

namespace qz_zenoh {

// QoS of one channel as a peer asked for it; the node maps it onto rclcpp.
struct Ros2QoSConfig {
  std::string reliability = "reliable";
  std::string durability = "volatile";
  std::int32_t depth = 10;
};

}  // namespace qz_zenoh
