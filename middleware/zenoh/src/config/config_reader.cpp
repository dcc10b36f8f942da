/*
 * Turns a parsed JSON5 tree into the checked ConfigModel. build_model walks the known sections,
 * refuses unknown keys in each section it inspects, and reads the mode, the listen and connect
 * endpoints, multicast scouting and the batch size. Every refusal throws the local Refused type
 * with a message prefixed by the path. interpret_config catches it and stores the message in
 * ConfigReadResult.error, and read_config puts the JSON5 parse step in front. The tree is kept
 * beside the model so that a later edit can re-check the whole configuration.
 */
#include "config/config_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "config/endpoint.hpp"
#include "transport/handshake.hpp"

namespace zenoh::detail {

namespace {

using json5::Value;

// Refused is declared in the anonymous namespace and caught only in interpret_config, so a refusal
// reaches callers as an error message rather than as an exception.
struct Refused {
  std::string what;
};

[[noreturn]] void refuse(std::string what) { throw Refused{std::move(what)}; }

// Sections of a zenoh 1.x configuration.
constexpr std::array kTopLevelKeys = {"id",
                                      "metadata",
                                      "mode",
                                      "connect",
                                      "listen",
                                      "open",
                                      "scouting",
                                      "timestamping",
                                      "queries_default_timeout",
                                      "routing",
                                      "aggregation",
                                      "qos",
                                      "transport",
                                      "adminspace",
                                      "namespace",
                                      "downsampling",
                                      "access_control",
                                      "low_pass_filter",
                                      "plugins_loading",
                                      "plugins"};
constexpr std::array kEndpointSectionKeys = {"endpoints", "timeout_ms", "exit_on_failure", "retry"};
constexpr std::array kScoutingKeys = {"timeout", "delay", "multicast", "gossip"};
constexpr std::array kMulticastKeys = {"enabled", "address", "interface", "autoconnect", "autoconnect_strategy",
                                       "listen",  "ttl"};

// Only the keys directly in object are checked, not nested ones. With where "scouting: ", a key
// "gosip" is refused as scouting: unknown field "gosip"; at the top level, where is empty.
template <std::size_t N>
void check_keys(const Value& object, const std::array<const char*, N>& known, std::string_view where) {
  for (const json5::Member& member : object.object) {
    const std::string& key = member.key;
    const bool is_known = std::any_of(known.begin(), known.end(), [&key](const char* name) { return key == name; });
    if (!is_known) refuse(std::string(where) + "unknown field \"" + key + "\"");
  }
}

const Value& expect_object(const Value& value, std::string_view where) {
  if (value.kind != Value::Kind::Object) {
    refuse(std::string(where) + ": expected an object, found " + std::string(json5::describe(value.kind)));
  }
  return value;
}

Mode read_mode(const Value& value) {
  if (value.kind != Value::Kind::String) {
    refuse("mode: expected a string, found " + std::string(json5::describe(value.kind)));
  }
  if (value.string == "peer") return Mode::Peer;
  if (value.string == "client") return Mode::Client;
  if (value.string == "router") return Mode::Router;
  // refuse is [[noreturn]], so the end of this function is never reached without a result.
  refuse("mode: unknown mode \"" + value.string + "\" (expected \"peer\", \"client\" or \"router\")");
}

std::vector<Endpoint> read_endpoint_list(const Value& list, const std::string& where) {
  if (list.kind != Value::Kind::Array) {
    refuse(where + ": expected an array, found " + std::string(json5::describe(list.kind)));
  }
  std::vector<Endpoint> endpoints;
  for (std::size_t i = 0; i < list.array.size(); ++i) {
    const Value& item = list.array[i];
    const std::string item_where = where + "[" + std::to_string(i) + "]";
    if (item.kind != Value::Kind::String) {
      refuse(item_where + ": expected a string, found " + std::string(json5::describe(item.kind)));
    }
    std::string error;
    auto endpoint = parse_endpoint(item.string, error);
    if (!endpoint) refuse(item_where + ": " + error);
    endpoints.push_back(std::move(*endpoint));
  }
  return endpoints;
}

// "endpoints" is a list, or an object giving one list per mode.
std::vector<Endpoint> read_endpoints(const Value& section, std::string_view name, Mode mode) {
  const std::string where = std::string(name) + ".endpoints";
  expect_object(section, name);
  check_keys(section, kEndpointSectionKeys, std::string(name) + ": ");
  const Value* endpoints = section.find("endpoints");
  if (endpoints == nullptr) return {};
  // Anything that is not an object, including a value of the wrong kind, goes to
  // read_endpoint_list, which refuses everything except an array.
  if (endpoints->kind != Value::Kind::Object) return read_endpoint_list(*endpoints, where);
  std::vector<Endpoint> chosen;
  for (const json5::Member& member : endpoints->object) {
    const std::string& key = member.key;
    const Value& list = member.value;
    if (key != "peer" && key != "client" && key != "router") {
      refuse(where + ": unknown mode \"" + key + "\" (expected \"peer\", \"client\" or \"router\")");
    }
    auto parsed = read_endpoint_list(list, where + "." + key);
    if (key == to_string(mode)) chosen = std::move(parsed);
  }
  return chosen;
}

// fallback is returned when either scouting.multicast or its enabled field is absent, so an absent
// setting keeps the model's current value.
bool read_multicast_enabled(const Value& scouting, bool fallback) {
  expect_object(scouting, "scouting");
  check_keys(scouting, kScoutingKeys, "scouting: ");
  const Value* multicast = scouting.find("multicast");
  if (multicast == nullptr) return fallback;
  expect_object(*multicast, "scouting.multicast");
  check_keys(*multicast, kMulticastKeys, "scouting.multicast: ");
  const Value* enabled = multicast->find("enabled");
  if (enabled == nullptr) return fallback;
  if (enabled->kind != Value::Kind::Bool) {
    refuse("scouting.multicast.enabled: expected a boolean, found " + std::string(json5::describe(enabled->kind)));
  }
  return enabled->boolean;
}

// transport.link.tx.batch_size, when given; the sections on the way to it are
// otherwise left alone.
std::optional<std::uint16_t> read_batch_size(const Value& transport) {
  const Value* node = &expect_object(transport, "transport");
  std::string where = "transport";
  // A missing link or tx returns nullopt without refusing, but each level that is present must be
  // an object. Other keys inside transport, link and tx are not checked.
  for (const char* name : {"link", "tx"}) {
    node = node->find(name);
    if (node == nullptr) return std::nullopt;
    where += std::string(".") + name;
    expect_object(*node, where);
  }
  const Value* size = node->find("batch_size");
  if (size == nullptr) return std::nullopt;
  const std::string expected =
      where + ".batch_size: expected an integer from " + std::to_string(transport::kMinBatchSize) + " to 65535";
  if (size->kind != Value::Kind::Number) refuse(expected + ", found " + std::string(json5::describe(size->kind)));
  // A non-integral number or one outside the range, such as 70000, is refused with the range
  // message. The cast below is reached only for integers that fit.
  if (!size->integral || size->number < transport::kMinBatchSize || size->number > 65535) {
    refuse(expected);
  }
  return static_cast<std::uint16_t>(size->number);
}

ConfigModel build_model(const Value& root) {
  expect_object(root, "configuration");
  check_keys(root, kTopLevelKeys, "");
  ConfigModel model;
  // The mode is read before the endpoints because read_endpoints uses it to pick among per-mode
  // lists. Without a "mode" key, the default peer does the picking.
  if (const Value* mode = root.find("mode")) {
    model.mode = read_mode(*mode);
    model.mode_explicit = true;
  }
  if (const Value* listen = root.find("listen")) model.listen = read_endpoints(*listen, "listen", model.mode);
  if (const Value* connect = root.find("connect")) model.connect = read_endpoints(*connect, "connect", model.mode);
  if (const Value* scouting = root.find("scouting")) {
    model.multicast_scouting = read_multicast_enabled(*scouting, model.multicast_scouting);
  }
  if (const Value* transport = root.find("transport")) {
    if (const auto batch_size = read_batch_size(*transport)) model.batch_size = *batch_size;
  }
  return model;
}

}  // namespace

ConfigReadResult interpret_config(json5::Value tree) {
  ConfigReadResult result;
  // Only Refused is caught. build_model reads the tree by reference, and the tree is moved into
  // the state only after build_model succeeds, so on a refusal result.state stays empty and error
  // holds the message.
  try {
    ConfigModel model = build_model(tree);
    result.state = ConfigState{std::move(tree), std::move(model)};
  } catch (const Refused& refused) {
    result.error = refused.what;
  }
  return result;
}

ConfigReadResult read_config(std::string_view text) {
  json5::ParseResult parsed = json5::parse(text);
  // A JSON5 syntax error is returned with the parser's own message and never reaches build_model.
  if (!parsed.value) return ConfigReadResult{std::nullopt, parsed.error};
  return interpret_config(std::move(*parsed.value));
}

}  // namespace zenoh::detail
