/*
 * Tests the configuration reader through its internal entry points (read_config, parse_endpoint,
 * config_model) and through the public Config API. Table-driven cases pair a JSON5 text with the
 * model it should yield, or with a fragment of the error it should report. Error checks use find,
 * so the expected text only needs to appear somewhere in the full message. The API tests check
 * that failures either throw ZException with a fixed message format or set the caller's result
 * code. They also check that a failed insert leaves the previous model in place.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_model.hpp"
#include "config/config_reader.hpp"
#include "config/endpoint.hpp"
#include "zenoh/config.hxx"

using zenoh::detail::ConfigModel;
using zenoh::detail::Endpoint;
using zenoh::detail::HostKind;
using zenoh::detail::Mode;

namespace {

// The bridge's built-in configuration text.
const std::string kBuiltIn =
    R"({"listen":{"endpoints":["tcp/127.0.0.1:7447"]},"scouting":{"multicast":{"enabled":false}}})";

// Turns endpoints back into locator text so lists compare as strings. As the valid cases show, a
// locator loses any #... or ?... suffix of its source text.
std::vector<std::string> locators(const std::vector<Endpoint>& endpoints) {
  std::vector<std::string> out;
  for (const auto& e : endpoints) out.push_back(e.locator());
  return out;
}

TEST(ConfigModel, BuiltInTextListensOnLoopbackWithoutScouting) {
  // The length check fails on any edit of the string, which keeps the expectations below tied to
  // this exact text.
  ASSERT_EQ(kBuiltIn.size(), 90U);
  const auto config = zenoh::Config::from_str(kBuiltIn);
  const ConfigModel* model = zenoh::detail::config_model(config);
  ASSERT_NE(model, nullptr);
  // With no mode key the mode is peer, and mode_explicit records that it was not given.
  EXPECT_EQ(model->mode, Mode::Peer);
  EXPECT_FALSE(model->mode_explicit);
  ASSERT_EQ(model->listen.size(), 1U);
  EXPECT_EQ(model->listen[0].host, "127.0.0.1");
  EXPECT_EQ(model->listen[0].host_kind, HostKind::IPv4);
  EXPECT_EQ(model->listen[0].port, 7447);
  EXPECT_TRUE(model->connect.empty());
  EXPECT_FALSE(model->multicast_scouting);
}

TEST(ConfigModel, ValidConfigurations) {
  struct Case {
    std::string text;
    Mode mode;
    std::vector<std::string> listen;
    std::vector<std::string> connect;
    bool multicast;
  };
  // An empty object gives peer mode, no endpoints and multicast scouting on. JSON5 syntax is
  // accepted: unquoted keys, either quote style and trailing commas. Port 0 and host names are
  // kept as given. An endpoint list keyed only by a mode other than the effective one yields no
  // endpoints.
  const std::vector<Case> cases = {
      {"{}", Mode::Peer, {}, {}, true},
      {"{mode: 'client', connect: {endpoints: ['tcp/127.0.0.1:7447']}}",
       Mode::Client,
       {},
       {"tcp/127.0.0.1:7447"},
       true},
      {"{mode: \"router\"}", Mode::Router, {}, {}, true},
      {R"({listen: {endpoints: ["tcp/[::1]:7448", "tcp/localhost:0", "tcp/127.0.0.1:7449#iface=lo",
                               "tcp/127.0.0.1:7450?prio=1-5"],},
           scouting: {multicast: {enabled: true, }, timeout: 3000},})",
       Mode::Peer,
       {"tcp/[::1]:7448", "tcp/localhost:0", "tcp/127.0.0.1:7449", "tcp/127.0.0.1:7450"},
       {},
       true},
      // Mode-dependent endpoint lists: the entry of the effective mode applies.
      {"{mode: 'client', connect: {endpoints: {peer: ['tcp/127.0.0.1:1'], client: ['tcp/127.0.0.1:2']}}}",
       Mode::Client,
       {},
       {"tcp/127.0.0.1:2"},
       true},
      {"{connect: {endpoints: {router: ['tcp/127.0.0.1:1']}}}", Mode::Peer, {}, {}, true},
      // Other zenoh sections and fields are accepted and left alone.
      {R"({id: "aa", metadata: {name: "x"}, transport: {unicast: {lowlatency: false}}, plugins: {foo: 1},
           listen: {timeout_ms: 0, exit_on_failure: true, endpoints: []},
           scouting: {multicast: {enabled: false, address: "224.0.0.224:7446", autoconnect: {peer: "router"}},
                      gossip: {enabled: true}}})",
       Mode::Peer,
       {},
       {},
       false},
  };
  // ASSERT stops at the first case that fails to read. The streamed text names that case along
  // with the reader's error.
  for (const auto& c : cases) {
    const auto read = zenoh::detail::read_config(c.text);
    ASSERT_TRUE(read.state.has_value()) << c.text << " -> " << read.error;
    const ConfigModel& m = read.state->model;
    EXPECT_EQ(m.mode, c.mode) << c.text;
    EXPECT_EQ(locators(m.listen), c.listen) << c.text;
    EXPECT_EQ(locators(m.connect), c.connect) << c.text;
    EXPECT_EQ(m.multicast_scouting, c.multicast) << c.text;
  }
}

// Errors name the path to the bad value, such as connect.endpoints[0]. Misspelled field names are
// refused at every nesting level, and a repeated key is an error rather than the last value
// winning.
TEST(ConfigModel, RefusedConfigurationsSayWhy) {
  struct Case {
    std::string text;
    const char* error_part;
  };
  const std::vector<Case> cases = {
      {"", "expected a value"},
      {"[]", "configuration: expected an object, found an array"},
      {"{mode: 5}", "mode: expected a string, found a number"},
      {"{mode: 'server'}", "unknown mode \"server\""},
      {"{mode: null}", "mode: expected a string, found null"},
      {"{listen: ['tcp/127.0.0.1:7447']}", "listen: expected an object, found an array"},
      {"{listen: {endpoints: 'tcp/127.0.0.1:7447'}}", "listen.endpoints: expected an array, found a string"},
      {"{connect: {endpoints: [7447]}}", "connect.endpoints[0]: expected a string, found a number"},
      {"{connect: {endpoints: {robot: []}}}", "connect.endpoints: unknown mode \"robot\""},
      {"{scouting: {multicast: {enabled: 'yes'}}}", "scouting.multicast.enabled: expected a boolean, found a string"},
      {"{scouting: {multicast: true}}", "scouting.multicast: expected an object"},
      {"{listne: {}}", "unknown field \"listne\""},
      {"{listen: {endpoint: []}}", "listen: unknown field \"endpoint\""},
      {"{scouting: {multicast: {enable: false}}}", "scouting.multicast: unknown field \"enable\""},
      {"{listen: {endpoints: ['tcp/127.0.0.1:7447', 'udp/127.0.0.1:7447']}}",
       "listen.endpoints[1]: endpoint \"udp/127.0.0.1:7447\": unsupported protocol"},
      {"{mode: 'peer', mode: 'client'}", "duplicate key 'mode'"},
  };
  // Only a fragment of each message is checked, so the wording around it may change.
  for (const auto& c : cases) {
    const auto read = zenoh::detail::read_config(c.text);
    EXPECT_FALSE(read.state.has_value()) << c.text;
    EXPECT_NE(read.error.find(c.error_part), std::string::npos) << c.text << " -> " << read.error;
  }
}

TEST(ConfigModel, ProposedBatchSizeIsReadFromTheTransportSection) {
  struct Case {
    std::string text;
    std::uint16_t batch_size;  // 0: refused
    const char* error_part;
  };
  // Out-of-range, fractional and string values all share this range message. A batch_size of 0
  // marks a case that must be refused; 0 cannot clash with an accepted value because it is below
  // the minimum of 64.
  const std::string range = "transport.link.tx.batch_size: expected an integer from 64 to 65535";
  // Without the setting the proposed size is 65535. Hexadecimal literals are accepted (0x40 is
  // 64), and other fields beside batch_size, such as lease, are allowed.
  const std::vector<Case> cases = {
      {"{}", 65535, ""},
      {"{transport: {unicast: {lowlatency: false}, link: {rx: {buffer_size: 65535}}}}", 65535, ""},
      {"{transport: {link: {tx: {batch_size: 2048, lease: 10000}}}}", 2048, ""},
      {"{transport: {link: {tx: {batch_size: 0x40}}}}", 64, ""},
      {"{transport: {link: {tx: {batch_size: 65535}}}}", 65535, ""},
      {"{transport: {link: {tx: {batch_size: 63}}}}", 0, range.c_str()},
      {"{transport: {link: {tx: {batch_size: 65536}}}}", 0, range.c_str()},
      {"{transport: {link: {tx: {batch_size: 2048.5}}}}", 0, range.c_str()},
      {"{transport: {link: {tx: {batch_size: '2048'}}}}", 0, "from 64 to 65535, found a string"},
      {"{transport: {link: {tx: 1}}}", 0, "transport.link.tx: expected an object"},
      {"{transport: []}", 0, "transport: expected an object"},
  };
  for (const auto& c : cases) {
    const auto read = zenoh::detail::read_config(c.text);
    if (c.batch_size == 0) {
      EXPECT_FALSE(read.state.has_value()) << c.text;
      EXPECT_NE(read.error.find(c.error_part), std::string::npos) << c.text << " -> " << read.error;
      continue;
    }
    ASSERT_TRUE(read.state.has_value()) << c.text << " -> " << read.error;
    EXPECT_EQ(read.state->model.batch_size, c.batch_size) << c.text;
  }
  // insert_json5 with a slash-separated path sets the same model field as reading the section from
  // text.
  auto config = zenoh::Config::create_default();
  config.insert_json5("transport/link/tx/batch_size", "2048");
  EXPECT_EQ(zenoh::detail::config_model(config)->batch_size, 2048);
}

TEST(ConfigEndpoint, AcceptedAndRefusedTexts) {
  struct Good {
    const char* text;
    const char* host;
    HostKind kind;
    int port;
  };
  // IPv6 hosts are stored without their brackets, a #iface suffix is dropped, and both port 0 and
  // port 65535 are accepted.
  const std::vector<Good> good = {
      {"tcp/127.0.0.1:7447", "127.0.0.1", HostKind::IPv4, 7447},
      {"tcp/0.0.0.0:0", "0.0.0.0", HostKind::IPv4, 0},
      {"tcp/255.255.255.255:65535", "255.255.255.255", HostKind::IPv4, 65535},
      {"tcp/[::1]:7447", "::1", HostKind::IPv6, 7447},
      {"tcp/[fe80::1:2]:80#iface=lo", "fe80::1:2", HostKind::IPv6, 80},
      {"tcp/my-host.example:1234", "my-host.example", HostKind::Name, 1234},
  };
  for (const auto& g : good) {
    std::string error;
    const auto endpoint = zenoh::detail::parse_endpoint(g.text, error);
    ASSERT_TRUE(endpoint.has_value()) << g.text << " -> " << error;
    EXPECT_EQ(endpoint->host, g.host);
    EXPECT_EQ(endpoint->host_kind, g.kind);
    EXPECT_EQ(endpoint->port, g.port);
  }
  // An IPv4 address is refused if a part is above 255, if it has three parts or if a part has a
  // leading zero. A bare IPv6 address must be in brackets. Host names may not contain underscores
  // or start with a hyphen.
  const std::vector<std::pair<const char*, const char*>> bad = {
      {"127.0.0.1:7447", "expected <protocol>/<address>"},
      {"/127.0.0.1:7447", "missing protocol"},
      {"tls/127.0.0.1:7447", "unsupported protocol \"tls\""},
      {"tcp/127.0.0.1", "missing port"},
      {"tcp/127.0.0.1:", "bad port"},
      {"tcp/127.0.0.1:65536", "bad port"},
      {"tcp/127.0.0.1:-1", "bad port"},
      {"tcp/127.0.0.1:74a7", "bad port"},
      {"tcp/:7447", "missing host"},
      {"tcp/256.0.0.1:7447", "not an IPv4 address"},
      {"tcp/1.2.3:7447", "not an IPv4 address"},
      {"tcp/01.2.3.4:7447", "not an IPv4 address"},
      {"tcp/::1:7447", "must be written in brackets"},
      {"tcp/[::1:7447", "unclosed '['"},
      {"tcp/[::g]:7447", "not an IPv6 address"},
      {"tcp/[::1]7447", "missing port"},
      {"tcp/bad_host:7447", "not a host name"},
      {"tcp/-x:7447", "not a host name"},
  };
  for (const auto& [text, part] : bad) {
    std::string error;
    EXPECT_FALSE(zenoh::detail::parse_endpoint(text, error).has_value()) << text;
    EXPECT_NE(error.find(part), std::string::npos) << text << " -> " << error;
  }
}

// The throwing form's message embeds the source text and the numeric code, which is -2 for
// Z_EPARSE.
TEST(ConfigApi, FromStrFailureThrowsOrReportsTheCode) {
  const std::string bad = "{mode: 5}";
  try {
    (void)zenoh::Config::from_str(bad);
    FAIL() << "accepted";
  } catch (const zenoh::ZException& e) {
    EXPECT_EQ(std::string(e.what()), "Failed to create config from: {mode: 5}(Error code: -2 )");
    EXPECT_EQ(e.e, Z_EPARSE);
  }
  // With a result pointer nothing is thrown: the code is set and the returned Config has no model.
  zenoh::ZResult err = Z_OK;
  const auto failed = zenoh::Config::from_str(bad, &err);
  EXPECT_EQ(err, Z_EPARSE);
  EXPECT_EQ(zenoh::detail::config_model(failed), nullptr);

  // A success sets err back to Z_OK, so the previous call's error does not linger.
  const auto fine = zenoh::Config::from_str("{mode: 'client'}", &err);
  EXPECT_EQ(err, Z_OK);
  ASSERT_NE(zenoh::detail::config_model(fine), nullptr);
  EXPECT_EQ(zenoh::detail::config_model(fine)->mode, Mode::Client);
}

// Writes content to a file named uniquely per process and per instance and deletes it on
// destruction. The suffix decides which parser reads it.
class TempFile {
 public:
  TempFile(const std::string& suffix, const std::string& content) {
    path_ = "/tmp/qz_zenoh_config_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++) + suffix;
    std::ofstream(path_) << content;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  // Shared by all instances, so two files made in one test get different names.
  static inline int counter_ = 0;
  std::string path_;
};

TEST(ConfigApi, FromFile) {
  // The .json5 extension allows comments and trailing commas.
  const TempFile json5_file(".json5", "// peer on loopback\n{listen: {endpoints: ['tcp/127.0.0.1:7500',],},}\n");
  const auto config = zenoh::Config::from_file(json5_file.path());
  ASSERT_NE(zenoh::detail::config_model(config), nullptr);
  EXPECT_EQ(locators(zenoh::detail::config_model(config)->listen), std::vector<std::string>{"tcp/127.0.0.1:7500"});

  // A .json file is read as well; here it holds the built-in text.
  const TempFile json_file(".json", kBuiltIn);
  EXPECT_FALSE(zenoh::detail::config_model(zenoh::Config::from_file(json_file.path()))->multicast_scouting);

  struct Bad {
    std::string path;
    zenoh::ZResult code;
  };
  const TempFile broken(".json5", "{mode: 'peer'");
  const TempFile yaml(".yaml", "mode: peer\n");
  // A missing or unreadable path gives an I/O code. A path without a supported extension,
  // unparseable text or a .yaml file gives a parse code.
  const std::vector<Bad> bad = {
      {"/nonexistent/qz_zenoh.json5", Z_EIO},
      {"/tmp", Z_EPARSE},  // no supported extension
      {"/tmp/.json5", Z_EIO},
      {broken.path(), Z_EPARSE},
      {yaml.path(), Z_EPARSE},
  };
  for (const auto& b : bad) {
    try {
      (void)zenoh::Config::from_file(b.path);
      ADD_FAILURE() << "accepted " << b.path;
    } catch (const zenoh::ZException& e) {
      // Each message carries the path and the code in the same format as from_str.
      EXPECT_EQ(std::string(e.what()),
                "Failed to create config from: " + b.path + "(Error code: " + std::to_string(b.code) + " )");
    }
  }
}

// Each insert replaces one value at a slash-separated key and rebuilds the model.
TEST(ConfigApi, InsertJson5ReplacesAValueOrLeavesTheConfigUnchanged) {
  auto config = zenoh::Config::create_default();
  config.insert_json5("mode", "'client'");
  config.insert_json5("connect/endpoints", "['tcp/127.0.0.1:7447']");
  config.insert_json5("scouting/multicast/enabled", "false");
  const ConfigModel* model = zenoh::detail::config_model(config);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->mode, Mode::Client);
  EXPECT_EQ(locators(model->connect), std::vector<std::string>{"tcp/127.0.0.1:7447"});
  EXPECT_FALSE(model->multicast_scouting);

  zenoh::ZResult err = Z_OK;
  // A wrongly typed value, an unterminated string, an empty key, a path below a string value and
  // an unknown key each set a non-zero code.
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"mode", "5"}, {"mode", "'client"}, {"", "1"}, {"mode/x", "1"}, {"bogus", "1"}}) {
    config.insert_json5(key, value, &err);
    EXPECT_NE(err, Z_OK) << key << " = " << value;
  }
  // Without a result pointer the failure throws. The checks that follow confirm the earlier values
  // survived every failed insert.
  EXPECT_THROW(config.insert_json5("scouting/multicast/enabled", "'no'"), zenoh::ZException);
  model = zenoh::detail::config_model(config);
  EXPECT_EQ(model->mode, Mode::Client);
  EXPECT_FALSE(model->multicast_scouting);

  // The clone carries a model with the same connect endpoints.
  const auto copy = config.clone();
  EXPECT_EQ(zenoh::detail::config_model(copy)->connect, model->connect);
}

}  // namespace
