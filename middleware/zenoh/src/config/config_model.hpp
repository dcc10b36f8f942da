#pragma once
// What the runtime needs from a configuration, already checked: the mode, the
// TCP endpoints to listen on and to connect to, whether multicast scouting is
// on, and the batch size this side proposes. Everything else in a
// configuration is accepted and ignored.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenoh {
class Config;
}

namespace zenoh::detail {

enum class Mode : std::uint8_t { Peer, Client, Router };

std::string_view to_string(Mode mode) noexcept;

enum class HostKind : std::uint8_t { IPv4, IPv6, Name };

// One "tcp/<host>:<port>" endpoint; any "?metadata" or "#config" suffix is
// dropped, IPv6 brackets are removed from `host`.
struct Endpoint {
  std::string protocol = "tcp";
  std::string host;  // "127.0.0.1", "::1" or a host name, as written
  HostKind host_kind = HostKind::IPv4;
  std::uint16_t port = 0;

  // "tcp/127.0.0.1:7447", "tcp/[::1]:7447": the canonical locator text.
  std::string locator() const;

  bool operator==(const Endpoint&) const = default;
};

struct ConfigModel {
  // "peer" unless the configuration says otherwise (zenoh's default for sessions).
  Mode mode = Mode::Peer;
  bool mode_explicit = false;

  // Only what the configuration lists. zenoh's implicit peer listener on
  // tcp/[::]:0 is deliberately not added: this layer never listens beyond
  // what it is told.
  std::vector<Endpoint> listen;
  std::vector<Endpoint> connect;

  // zenoh's default is on; the runtime decides whether it scouts at all.
  bool multicast_scouting = true;

  // transport.link.tx.batch_size: what each handshake proposes; the link
  // runs on the smaller of both proposals.
  std::uint16_t batch_size = 65535;
};

// The checked model of a configuration, or null for a configuration that
// failed to build (the state a Config is left in when the caller asked for
// the error code instead of an exception).
const ConfigModel* config_model(const Config& config) noexcept;

}  // namespace zenoh::detail
