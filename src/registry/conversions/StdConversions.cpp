/*
 * Converts each std_msgs type between its wire protobuf message and its ROS message by copying the
 * one value field across. Empty carries nothing either way. String moves its text out of a
 * by-value argument, and UInt8 narrows on the way into ROS.
 */
#include "StdConversions.hpp"

#include <utility>

#include "TimeConversions.hpp"

namespace QzRos2Bridge {

void ToRos(const qz_zenoh::Bool& in, std_msgs::msg::Bool& out) { out.data = in.value(); }
void ToRos(const qz_zenoh::Empty&, std_msgs::msg::Empty&) {}
void ToRos(const qz_zenoh::Float32& in, std_msgs::msg::Float32& out) { out.data = in.value(); }
void ToRos(const qz_zenoh::Float64& in, std_msgs::msg::Float64& out) { out.data = in.value(); }
void ToRos(const qz_zenoh::Int32& in, std_msgs::msg::Int32& out) { out.data = in.value(); }
void ToRos(const qz_zenoh::Int64& in, std_msgs::msg::Int64& out) { out.data = in.value(); }
// A caller that passes std::move(message) avoids copying the text. With an lvalue, only the
// argument's own copy is emptied.
void ToRos(qz_zenoh::String in, std_msgs::msg::String& out) {
  out.data = std::move(*in.mutable_value());
}
void ToRos(const qz_zenoh::UInt8& in, std_msgs::msg::UInt8& out) {
  // Higher bits are dropped, for example a wire value of 300 becomes 300 & 0xFF = 44.
  out.data = Low8Bits(in.value());
}
void ToRos(const qz_zenoh::UInt32& in, std_msgs::msg::UInt32& out) { out.data = in.value(); }

void ToProto(const std_msgs::msg::Bool& in, qz_zenoh::Bool& out) { out.set_value(in.data); }
void ToProto(const std_msgs::msg::Empty&, qz_zenoh::Empty&) {}
void ToProto(const std_msgs::msg::Float32& in, qz_zenoh::Float32& out) { out.set_value(in.data); }
void ToProto(const std_msgs::msg::Float64& in, qz_zenoh::Float64& out) { out.set_value(in.data); }
void ToProto(const std_msgs::msg::Int32& in, qz_zenoh::Int32& out) { out.set_value(in.data); }
void ToProto(const std_msgs::msg::Int64& in, qz_zenoh::Int64& out) { out.set_value(in.data); }
void ToProto(const std_msgs::msg::String& in, qz_zenoh::String& out) { out.set_value(in.data); }
// The byte widens into the wire field without loss, so values 0 to 255 come back unchanged through
// ToRos.
void ToProto(const std_msgs::msg::UInt8& in, qz_zenoh::UInt8& out) { out.set_value(in.data); }
void ToProto(const std_msgs::msg::UInt32& in, qz_zenoh::UInt32& out) { out.set_value(in.data); }

}  // namespace QzRos2Bridge
