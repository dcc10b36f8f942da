/*
 * Formats each event as one prefixed line on standard error and keeps three process-wide bounded
 * logs that send their lines through it.
 */
#include "transport/log.hpp"

#include <cstdio>
#include <string>

namespace zenoh::transport {

void log_line(std::string_view text) {
  std::string line = "[zenoh] ";
  line.append(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);  // one write: lines from threads never interleave
  std::fflush(stderr);
}

BoundedLog& refusal_log() {
  // A function-local static is built once, on first use, even when several threads call at the
  // same time.
  static BoundedLog log("connections refused", log_line);
  return log;
}

BoundedLog& link_log() {
  static BoundedLog log("link events", log_line);
  return log;
}

BoundedLog& callback_log() {
  static BoundedLog log("callback exceptions", log_line);
  return log;
}

}  // namespace zenoh::transport
