#pragma once
// Session configuration, read from JSON5 text or a file (zenoh-cpp shape).

#include <memory>
#include <string>

#include "exception.hxx"

namespace zenoh {

class Config;

namespace detail {
struct ConfigModel;
struct ConfigState;
const ConfigModel* config_model(const Config& config) noexcept;
}  // namespace detail

class Config {
 public:
  // zenoh's defaults: peer mode, multicast scouting on, no endpoints.
  static Config create_default();

  // Throws ZException "Failed to create config from: <text>" when `err` is
  // null and the text is not a valid configuration; otherwise stores the code
  // in *err and returns an empty configuration on failure.
  static Config from_str(const std::string& s, ZResult* err = nullptr);

  // Same as from_str for the file's content; the message names the path.
  // As zenoh, the extension picks the format: ".json" and ".json5" are read,
  // anything else (YAML included) is refused.
  static Config from_file(const std::string& path, ZResult* err = nullptr);

  // Replaces the value at a '/'-separated key path ("scouting/multicast/enabled")
  // with the given JSON5 value. On failure the configuration is unchanged.
  void insert_json5(const std::string& key, const std::string& value, ZResult* err = nullptr);

  Config(Config&&) noexcept;
  Config& operator=(Config&&) noexcept;
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;
  ~Config();

  Config clone() const;

 private:
  Config();
  explicit Config(std::unique_ptr<detail::ConfigState> state);

  friend const detail::ConfigModel* detail::config_model(const Config& config) noexcept;

  std::unique_ptr<detail::ConfigState> state_;
};

}  // namespace zenoh
