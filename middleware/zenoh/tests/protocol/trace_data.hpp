#pragma once
// The captured scenarios in traces/*.trace: batches as captured plus their annotation lines.

#include <string>
#include <vector>

#include "protocol/core.hpp"

namespace zenoh::proto::test {

struct Batch {
  std::string where;  // "<t> <stream> <dir>"
  Bytes bytes;
  std::vector<std::string> expected;  // annotation lines, one per message
  bool decodes() const { return expected.empty() || expected.front().rfind("DECODE ERROR", 0) != 0; }
};

extern const std::vector<const char*> kScenarios;

std::vector<Batch> load_trace(const std::string& name);

}  // namespace zenoh::proto::test
