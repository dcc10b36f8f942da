#pragma once

#include <memory>
#include <string>

#include <google/protobuf/message.h>

namespace qz_peer {

// The qz_zenoh data message that carries a ROS type name on a data key
// ("geometry_msgs/msg/Point" travels as Vector3); nullptr when none does.
std::unique_ptr<google::protobuf::Message> NewDataMessage(const std::string& ros_type);

// Protobuf text format (`value: "hi"`, `linear { x: 1 }`) into the message;
// throws std::invalid_argument with the parser's complaint.
void ParseText(const std::string& text, google::protobuf::Message& message);

// One line, every set field, in text format; "{}" for an all-default message.
std::string ToLine(const google::protobuf::Message& message);

// Hex digits ("0a ff 00", spaces allowed) into raw bytes, for malformed payloads.
std::string FromHex(const std::string& hex);

}  // namespace qz_peer
