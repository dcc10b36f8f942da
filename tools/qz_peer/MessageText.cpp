/*
 * Converts between text and qz_zenoh data messages for the peer tool. NewDataMessage turns a ROS
 * type name into an empty message of the matching generated type, ParseText fills such a message
 * from protobuf text format, and ToLine prints one back on a single line. FromHex turns hex text
 * into raw bytes. Bad text or hex input is reported as std::invalid_argument.
 */
#include "MessageText.hpp"

#include <cctype>
#include <stdexcept>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>

#include "qz_zenoh_shared/data_messages.pb.h"

namespace qz_peer {

std::unique_ptr<google::protobuf::Message> NewDataMessage(const std::string& ros_type) {
  // Only the part after the last "/msg/" is looked up, so "std_msgs/msg/String" becomes "String".
  // A name without "/msg/", or one not found in the schema file, gives nullptr.
  const auto slash = ros_type.rfind("/msg/");
  if (slash == std::string::npos) {
    return nullptr;
  }
  std::string name = ros_type.substr(slash + 5);
  if (ros_type == "geometry_msgs/msg/Point") {
    name = "Vector3";
  }
  // Touching one generated class keeps the schema's descriptors linked in.
  const google::protobuf::FileDescriptor* file = qz_zenoh::Bool::descriptor()->file();
  const google::protobuf::Descriptor* type = file->FindMessageTypeByName(name);
  if (type == nullptr) {
    return nullptr;
  }
  // New() on the generated prototype returns a fresh message that the caller owns.
  return std::unique_ptr<google::protobuf::Message>(
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
}

namespace {

class CollectErrors : public google::protobuf::io::ErrorCollector {
 public:
  // Tokenizer lines and columns start at zero, so one is added to each. Each complaint is appended
  // to the text.
  void AddError(int line, int column, const std::string& message) override {
    text += "line " + std::to_string(line + 1) + " column " + std::to_string(column + 1) + ": " +
            message;
  }
  std::string text;
};

}  // namespace

void ParseText(const std::string& text, google::protobuf::Message& message) {
  google::protobuf::TextFormat::Parser parser;
  CollectErrors errors;
  parser.RecordErrorsTo(&errors);
  if (!parser.ParseFromString(text, &message)) {
    throw std::invalid_argument("cannot read " + message.GetTypeName() + ": " + errors.text);
  }
}

std::string ToLine(const google::protobuf::Message& message) {
  google::protobuf::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  std::string line;
  printer.PrintToString(message, &line);
  // Single-line mode leaves a blank after the last field. An all-default message prints nothing,
  // so after trimming it becomes "{}".
  while (!line.empty() && line.back() == ' ') {
    line.pop_back();
  }
  return line.empty() ? "{}" : line;
}

// Whitespace is skipped and any other non-hex character throws. For example, "0a ff" collects
// "0aff" and yields the bytes 0x0a and 0xff. An odd digit count throws before any byte is built.
std::string FromHex(const std::string& hex) {
  std::string digits;
  for (const char c : hex) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      throw std::invalid_argument("not a hex digit: '" + std::string(1, c) + "'");
    }
  }
  if (digits.size() % 2 != 0) {
    throw std::invalid_argument("odd number of hex digits");
  }
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace qz_peer
