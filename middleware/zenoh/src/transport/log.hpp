#pragma once
// One line on standard error per event, prefixed so it is clear where it comes from.
#include <string_view>

namespace zenoh::transport {
void log_line(std::string_view text);
}
