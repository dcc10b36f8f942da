#pragma once
// Turns configuration text into the checked model. Unknown keys are refused
// where zenoh refuses them (top level and the sections read here); the
// other zenoh sections are accepted without being looked into.

#include <optional>
#include <string>
#include <string_view>

#include "config/config_model.hpp"
#include "config/json5.hpp"

namespace zenoh::detail {

struct ConfigState {
  json5::Value tree;  // the configuration as written, an object
  ConfigModel model;
};

struct ConfigReadResult {
  std::optional<ConfigState> state;
  std::string error;  // what is wrong, when state is empty
};

ConfigReadResult read_config(std::string_view text);
ConfigReadResult interpret_config(json5::Value tree);

}  // namespace zenoh::detail
