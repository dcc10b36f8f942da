/*
 * Maps a peer's QoS request onto rclcpp::QoS, comparing each text exactly. Example: depth -5 with
 * "RELIABLE" gives depth 10 and best effort.
 */
#include "QzRosNode.hpp"

namespace QzRos2Bridge {

rclcpp::QoS ToRclcppQoS(const qz_zenoh::Ros2QoSConfig& config) {
  constexpr std::int32_t kDefaultDepth = 10;
  const std::int32_t depth = config.depth > 0 ? config.depth : kDefaultDepth;
  rclcpp::QoS qos(static_cast<std::size_t>(depth));
  if (config.reliability == "reliable") {
    qos.reliable();
  } else {
    qos.best_effort();
  }
  if (config.durability == "transient_local") {
    qos.transient_local();
  } else {
    qos.durability_volatile();
  }
  return qos;
}

}  // namespace QzRos2Bridge
