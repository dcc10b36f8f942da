// std_msgs: each ROS `data` travels as the wire `value`.
#pragma once

#include <std_msgs/msg/bool.hpp>
#include <std_msgs/msg/empty.hpp>
#include <std_msgs/msg/float32.hpp>
#include <std_msgs/msg/float64.hpp>
#include <std_msgs/msg/int32.hpp>
#include <std_msgs/msg/int64.hpp>
#include <std_msgs/msg/string.hpp>
#include <std_msgs/msg/u_int32.hpp>
#include <std_msgs/msg/u_int8.hpp>

#include "qz_zenoh_shared/data_messages.pb.h"

namespace QzRos2Bridge {

// Each ToRos writes only the output's data field.
void ToRos(const qz_zenoh::Bool& in, std_msgs::msg::Bool& out);
// Empty has no fields on either side, so both directions leave the output as it was.
void ToRos(const qz_zenoh::Empty& in, std_msgs::msg::Empty& out);
void ToRos(const qz_zenoh::Float32& in, std_msgs::msg::Float32& out);
void ToRos(const qz_zenoh::Float64& in, std_msgs::msg::Float64& out);
void ToRos(const qz_zenoh::Int32& in, std_msgs::msg::Int32& out);
void ToRos(const qz_zenoh::Int64& in, std_msgs::msg::Int64& out);
// The wire message is taken by value so its string can be moved into the ROS message rather than
// copied.
void ToRos(qz_zenoh::String in, std_msgs::msg::String& out);
// Keeps the low 8 bits of the wire value.
void ToRos(const qz_zenoh::UInt8& in, std_msgs::msg::UInt8& out);
void ToRos(const qz_zenoh::UInt32& in, std_msgs::msg::UInt32& out);

// Each ToProto sets the wire value from the ROS data field and touches nothing else in the output.
void ToProto(const std_msgs::msg::Bool& in, qz_zenoh::Bool& out);
void ToProto(const std_msgs::msg::Empty& in, qz_zenoh::Empty& out);
void ToProto(const std_msgs::msg::Float32& in, qz_zenoh::Float32& out);
void ToProto(const std_msgs::msg::Float64& in, qz_zenoh::Float64& out);
void ToProto(const std_msgs::msg::Int32& in, qz_zenoh::Int32& out);
void ToProto(const std_msgs::msg::Int64& in, qz_zenoh::Int64& out);
void ToProto(const std_msgs::msg::String& in, qz_zenoh::String& out);
void ToProto(const std_msgs::msg::UInt8& in, qz_zenoh::UInt8& out);
void ToProto(const std_msgs::msg::UInt32& in, qz_zenoh::UInt32& out);

}  // namespace QzRos2Bridge
