#include "ProtobufLog.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include <google/protobuf/stubs/logging.h>

#include "qz_bounded_log/bounded_log.hpp"

namespace {

void WriteLine(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// "[libprotobuf ERROR file.cc:123] message", as the runtime's default handler
// writes it. A fatal line always comes out: the runtime stops after it.
void WriteBounded(google::protobuf::LogLevel level, const char* filename, int line,
                  const std::string& message) {
  static const char* const kLevelNames[] = {"INFO", "WARNING", "ERROR", "FATAL"};
  static qz_bounded_log::BoundedLog log("protobuf runtime messages", WriteLine, "[libprotobuf] ");
  const std::string text = std::string("[libprotobuf ") + kLevelNames[level] + " " + filename +
                           ":" + std::to_string(line) + "] " + message;
  if (level == google::protobuf::LOGLEVEL_FATAL) {
    WriteLine(text);
  } else {
    log.line(text);
  }
}

}  // namespace

void BoundProtobufLog() { google::protobuf::SetLogHandler(&WriteBounded); }
