/*
 * Renders one console log line from a format string by scanning it for `{token}` spans and
 * replacing known tokens with the record's severity, logger name, message, source location or
 * timestamp, copying everything else literally. decode_format_escapes turns backslash escapes in
 * the raw format into control characters once, before any line is formatted. Timestamps come in as
 * a system_clock time point and are converted to signed nanoseconds, then printed as seconds, as a
 * local date with milliseconds, or as raw nanoseconds. The short_file_name token exists only when
 * the distribution flag enables it.
 */
#include "console_format.hpp"

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "distro.hpp"

namespace qz_rcl
{

// Examples: "a\tb" written with a backslash becomes a real tab, "\x1b[31m" becomes ESC followed by
// "[31m", "\q" stays "\q", and a lone backslash at the very end is copied as is.
std::string decode_format_escapes(std::string_view raw)
{
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] != '\\' || i + 1 >= raw.size()) {
      out += raw[i++];
      continue;
    }
    // substr clamps at the end, so a short tail such as "\x1" does not match here and falls
    // through to the switch, which keeps "\x" verbatim.
    if (raw.substr(i + 1, 3) == "x1b") {
      out += '\x1b';
      i += 4;
      continue;
    }
    char decoded = 0;
    switch (raw[i + 1]) {
      case 'a':
        decoded = '\a';
        break;
      case 'b':
        decoded = '\b';
        break;
      case 'n':
        decoded = '\n';
        break;
      case 'r':
        decoded = '\r';
        break;
      case 't':
        decoded = '\t';
        break;
      default:
        break;
    }
    // Zero works as the "no match" marker because none of the decoded characters is NUL.
    if (decoded != 0) {
      out += decoded;
    } else {
      // Kept verbatim, and the second character is not taken as the start of
      // another escape.
      out.append(raw.substr(i, 2));
    }
    i += 2;
  }
  return out;
}

// Fixed at compile time by kDistroIsLyrical; when false, "{short_file_name}" is treated as an
// unknown token and printed literally.
bool short_file_name_token_supported()
{
  return kDistroIsLyrical;
}

namespace
{

std::int64_t to_nanoseconds(std::chrono::system_clock::time_point time)
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

std::string seconds_text(std::int64_t ns)
{
  // Negates as -(ns + 1) + 1 so that the most negative int64 does not overflow. Example: ns =
  // -1500000000 gives "-0000000001.500000000"; the ".10" precision pads seconds to ten digits.
  const std::uint64_t magnitude =
    ns < 0 ? static_cast<std::uint64_t>(-(ns + 1)) + 1u : static_cast<std::uint64_t>(ns);
  char buffer[48];
  std::snprintf(
    buffer, sizeof(buffer), "%s%.10" PRIu64 ".%.9" PRIu64, ns < 0 ? "-" : "",
    magnitude / 1000000000u, magnitude % 1000000000u);
  return buffer;
}

std::string date_time_with_ms_text(std::int64_t ns)
{
  const std::uint64_t magnitude =
    ns < 0 ? static_cast<std::uint64_t>(-(ns + 1)) + 1u : static_cast<std::uint64_t>(ns);
  // The seconds are broken down in the local time zone; if strftime cannot fill the buffer, the
  // token expands to nothing.
  const std::time_t seconds = static_cast<std::time_t>(magnitude / 1000000000u);
  std::tm local{};
  localtime_r(&seconds, &local);
  char date[32];
  if (std::strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S", &local) == 0) {
    return {};
  }
  char buffer[48];
  // Milliseconds zero-padded: 56 ms is ".056".
  std::snprintf(
    buffer, sizeof(buffer), "%s.%03" PRIu64, date, (magnitude % 1000000000u) / 1000000u);
  return buffer;
}

std::string_view short_file_name(const char * path)
{
  std::string_view view(path);
  const auto slash = view.find_last_of("/\\");
  // Accepts both '/' and '\' as separators: "src\a/b.cpp" gives "b.cpp", and a path with neither
  // is returned whole.
  return slash == std::string_view::npos ? view : view.substr(slash + 1);
}

// Appends the expansion of `token`; false when it is not a known token.
bool expand_token(
  std::string_view token, const LogRecordLocation * location, LogSeverity severity,
  std::string_view logger_name, std::string_view message, std::int64_t ns, std::string & out)
{
  // Location-based tokens with no location, or a null name, expand to nothing but still count as
  // known, so their braces are consumed.
  if (token == "severity") {
    out += severity_label(severity);
  } else if (token == "name") {
    out += logger_name;
  } else if (token == "message") {
    out += message;
  } else if (token == "function_name") {
    if (location && location->function_name) {
      out += location->function_name;
    }
  } else if (token == "file_name") {
    if (location && location->file_name) {
      out += location->file_name;
    }
  } else if (token == "short_file_name" && short_file_name_token_supported()) {
    if (location && location->file_name) {
      out += short_file_name(location->file_name);
    }
  } else if (token == "time") {
    out += seconds_text(ns);
  } else if (token == "date_time_with_ms") {
    out += date_time_with_ms_text(ns);
  } else if (token == "time_as_nanoseconds") {
    char buffer[32];
    // The ".19" precision zero-pads to nineteen digits; a negative value keeps its sign.
    std::snprintf(buffer, sizeof(buffer), "%.19" PRId64, ns);
    out += buffer;
  } else if (token == "line_number") {
    if (location) {
      out += std::to_string(location->line_number);
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string format_log_line(
  std::string_view output_format, const LogRecordLocation * location, LogSeverity severity,
  std::string_view logger_name, std::string_view message,
  std::chrono::system_clock::time_point time)
{
  const std::int64_t ns = to_nanoseconds(time);
  std::string out;
  // Capacity hint only; the line may still grow past it.
  out.reserve(output_format.size() + logger_name.size() + message.size() + 32);
  std::size_t i = 0;
  while (i < output_format.size()) {
    const std::size_t open = output_format.find('{', i);
    // Also covers npos (no '{' left): the rest of the format is copied and the loop ends.
    if (open != i) {
      const std::size_t end = open == std::string_view::npos ? output_format.size() : open;
      out.append(output_format.substr(i, end - i));
      i = end;
      continue;
    }
    const std::size_t close = output_format.find('}', i);
    // An unclosed '{' is copied with everything after it, e.g. "[{severity}] {x" ends in a literal
    // "{x".
    if (close == std::string_view::npos) {
      out.append(output_format.substr(i));
      break;
    }
    // The token runs to the first '}', so "{a{name}}" yields token "a{name", which is unknown;
    // then "a" is copied, "{name}" expands and the final "}" is literal.
    const std::string_view token = output_format.substr(i + 1, close - i - 1);
    if (expand_token(token, location, severity, logger_name, message, ns, out)) {
      i = close + 1;
    } else {
      // An unknown token is printed literally, starting with its '{'.
      out += '{';
      ++i;
    }
  }
  return out;
}

}  // namespace qz_rcl
