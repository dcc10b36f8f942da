/*
 * send_flood times a loop of causes. check_flood splits the written text into lines and holds it
 * to the bounded-log contract: a leading run of copies of the line, no more than per_second for
 * each second begun and no more than were sent, then exactly one summary when some were dropped
 * and nothing otherwise.
 */
#include "qz_test_support/flood.hpp"

#include <vector>

namespace qz_test_support {

namespace {

// A last line without '\n' is kept, and a trailing '\n' adds no empty line, so "a\nb\n" and "a\nb"
// both give {"a", "b"}.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace

std::chrono::steady_clock::duration send_flood(const Flood& flood,
                                               const std::function<void()>& cause) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < flood.sent; ++i) cause();
  return std::chrono::steady_clock::now() - start;
}

std::string check_flood(std::string_view written, const Flood& flood,
                        std::chrono::steady_clock::duration lasted) {
  const std::vector<std::string> lines = lines_of(written);
  std::size_t copies = 0;
  while (copies < lines.size() && lines[copies] == flood.line) ++copies;
  // Counts the seconds begun: 10 ms gives 0 + 1 = 1 and 1500 ms gives 1 + 1 = 2, so with
  // per_second 5 the bound is 5 or 10 copies.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(lasted).count() + 1;
  const auto most = static_cast<std::size_t>(flood.per_second * seconds);
  const auto sent = static_cast<std::size_t>(flood.sent);
  const auto report = [&](const std::string& what) {
    return what + "; written:\n" + std::string(written);
  };
  if (copies == 0) return report("the first line is not \"" + flood.line + "\"");
  if (copies > most || copies > sent) {
    return report(std::to_string(copies) + " copies of the line, more than " +
                  std::to_string(std::min(most, sent)));
  }
  std::vector<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(copies), lines.end());
  std::vector<std::string> expected;
  if (copies < sent) {
    std::string summary = flood.summary;
    // With 100 sent and 5 copies written, "{} more bad" becomes "95 more bad".
    summary.replace(summary.find("{}"), 2, std::to_string(sent - copies));
    expected.push_back(summary);
  }
  if (rest != expected) {
    return report(expected.empty()
                      ? "lines after the copies, where no summary is due"
                      : "after the copies, not the one summary \"" + expected[0] + "\"");
  }
  return {};
}

}  // namespace qz_test_support
