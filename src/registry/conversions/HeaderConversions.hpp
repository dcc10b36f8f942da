// Header rules shared by every stamped type.
#pragma once

#include <string>
#include <utility>

#include <std_msgs/msg/header.hpp>

#include "StampClock.hpp"
#include "TimeConversions.hpp"

namespace QzRos2Bridge {

// Into ROS the stamp is the time of conversion; the wire `time` is never read.
inline void HeaderToRos(const StampClock& clock, std_msgs::msg::Header& out) {
  out.stamp = clock.Now();
}

inline void HeaderToRos(const StampClock& clock, std::string frame_id, std_msgs::msg::Header& out) {
  HeaderToRos(clock, out);
  out.frame_id = std::move(frame_id);
}

// For wire messages that carry `time` but no `frame_id`.
template <typename WireT>
void StampToProto(const std_msgs::msg::Header& in, WireT& out) {
  out.set_time(StampToSeconds(in.stamp));
}

template <typename WireT>
void HeaderToProto(const std_msgs::msg::Header& in, WireT& out) {
  StampToProto(in, out);
  out.set_frame_id(in.frame_id);
}

}  // namespace QzRos2Bridge
