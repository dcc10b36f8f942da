/*
 * Builds Config objects from defaults, from JSON/JSON5 text or from a file, and edits them one key
 * at a time. Text goes through the config reader, which parses and checks it into a ConfigState
 * holding both the raw tree and the checked model. Failures follow check_result: when err is
 * given, the code is stored and a Config with no state is returned; otherwise ZException is
 * thrown. insert_json5 edits a copy of the tree and re-checks the whole configuration before
 * replacing the state, so a refused insert leaves the Config unchanged.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "config/config_reader.hpp"
#include "zenoh/config.hxx"

namespace zenoh {

namespace {

// The limit is 16 * 1024 * 1024 = 16777216 bytes, checked after each append. A larger file is
// reported as unreadable.
constexpr std::size_t kMaxConfigFileBytes = 16U * 1024U * 1024U;

bool ends_with(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The whole file, or nullopt when it cannot be read (missing, a directory, too large).
std::optional<std::string> read_file(const std::string& path) {
  // The deleter closes the file on every return path, including the early ones inside the loop.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::string content;
  char buffer[8192];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    content.append(buffer, n);
    if (content.size() > kMaxConfigFileBytes) return std::nullopt;
    // A short read means either end of file or an error, and ferror below tells them apart. A file
    // of exactly 8192 bytes needs one more read, which returns 0.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get()) != 0) return std::nullopt;
  return content;
}

}  // namespace

Config::Config() = default;
Config::Config(std::unique_ptr<detail::ConfigState> state) : state_(std::move(state)) {}
Config::Config(Config&&) noexcept = default;
Config& Config::operator=(Config&&) noexcept = default;
Config::~Config() = default;

Config Config::create_default() {
  // The root is an empty object rather than a default Value, so insert_json5 can add members to it
  // and interpret_config accepts it later.
  detail::json5::Value empty;
  empty.kind = detail::json5::Value::Kind::Object;
  return Config(std::make_unique<detail::ConfigState>(detail::ConfigState{std::move(empty), detail::ConfigModel{}}));
}

Config Config::from_str(const std::string& s, ZResult* err) {
  auto read = detail::read_config(s);
  if (!read.state) {
    detail::check_result(Z_EPARSE, err, "Failed to create config from: " + s);
    return Config();
  }
  // With err given, success also stores Z_OK, which resets any earlier code held in the caller's
  // variable.
  detail::check_result(Z_OK, err, {});
  return Config(std::make_unique<detail::ConfigState>(std::move(*read.state)));
}

Config Config::from_file(const std::string& path, ZResult* err) {
  const std::string message = "Failed to create config from: " + path;
  // As zenoh: the extension picks the format, and only JSON / JSON5 are read here.
  if (!ends_with(path, ".json") && !ends_with(path, ".json5")) {
    detail::check_result(Z_EPARSE, err, message);
    return Config();
  }
  const auto content = read_file(path);
  if (!content) {
    detail::check_result(Z_EIO, err, message);
    return Config();
  }
  auto read = detail::read_config(*content);
  if (!read.state) {
    detail::check_result(Z_EPARSE, err, message);
    return Config();
  }
  detail::check_result(Z_OK, err, {});
  return Config(std::make_unique<detail::ConfigState>(std::move(*read.state)));
}

void Config::insert_json5(const std::string& key, const std::string& value, ZResult* err) {
  const std::string message = "Failed to insert '" + value + "' for the key '" + key + "' into config";
  if (!state_) {
    detail::check_result(Z_ENULL, err, message);
    return;
  }
  auto parsed = detail::json5::parse(value);
  if (!parsed.value || key.empty()) {
    detail::check_result(Z_EINVAL, err, message);
    return;
  }
  // The edit works on a copy, so state_ is untouched unless the edited tree passes
  // interpret_config.
  detail::json5::Value tree = state_->tree;
  detail::json5::Value* node = &tree;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t slash = key.find('/', pos);
    // The key is split on '/'. For example, "transport/link/tx" walks into transport, then link,
    // then tx, creating each missing level as an empty object. An empty segment, as in "a//b" or a
    // trailing '/', is refused, and so is stepping into a value that is not an object.
    const std::string name = key.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (name.empty() || node->kind != detail::json5::Value::Kind::Object) {
      detail::check_result(Z_EINVAL, err, message);
      return;
    }
    detail::json5::Value* child = node->find(name);
    if (child == nullptr) {
      detail::json5::Value fresh;
      fresh.kind = detail::json5::Value::Kind::Object;
      node->object.push_back(detail::json5::Member{name, std::move(fresh)});
      child = &node->object.back().value;
    }
    if (slash == std::string::npos) {
      *child = std::move(*parsed.value);
      break;
    }
    node = child;
    pos = slash + 1;
  }
  // The whole tree is re-checked, so an inserted value of the wrong kind or an unknown top-level
  // section is refused with Z_EINVAL.
  auto checked = detail::interpret_config(std::move(tree));
  if (!checked.state) {
    detail::check_result(Z_EINVAL, err, message);
    return;
  }
  *state_ = std::move(*checked.state);
  detail::check_result(Z_OK, err, {});
}

Config Config::clone() const { return state_ ? Config(std::make_unique<detail::ConfigState>(*state_)) : Config(); }

namespace detail {
const ConfigModel* config_model(const Config& config) noexcept {
  return config.state_ ? &config.state_->model : nullptr;
}
}  // namespace detail

}  // namespace zenoh
