/*
 * Parses endpoint texts such as "tcp/host:port" into an Endpoint and turns an Endpoint back into
 * such a text. parse_endpoint first drops any "?..." or "#..." tail and accepts only the tcp
 * protocol. It then splits the host from the port and sorts the host into one of three kinds: a
 * bracketed host must be IPv6, a host of only digits and dots must be a strict dotted quad, and
 * anything else must be an RFC 1123 name. locator() uses the recorded kind to decide whether to
 * put brackets back. On any refusal the caller's error string gets a message that quotes the whole
 * input, and the result is nullopt.
 */
#include "config/endpoint.hpp"

#include <arpa/inet.h>

#include <algorithm>

namespace zenoh::detail {

std::string_view to_string(Mode mode) noexcept {
  switch (mode) {
    case Mode::Peer: return "peer";
    case Mode::Client: return "client";
    case Mode::Router: return "router";
  }
  // The switch covers all three enumerators, so this return is reached only for a value outside
  // the enum, for example one made by a cast.
  return "peer";
}

// Brackets are added back for IPv6 so the colon before the port stays clear. For example, host
// "::1" with port 7447 gives "tcp/[::1]:7447".
std::string Endpoint::locator() const {
  std::string text = protocol + "/";
  if (host_kind == HostKind::IPv6) {
    text += "[" + host + "]";
  } else {
    text += host;
  }
  return text + ":" + std::to_string(port);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Dotted quad, four decimal parts 0..255 without leading zeros.
bool is_ipv4(std::string_view host) {
  int parts = 0;
  std::size_t pos = 0;
  while (true) {
    const std::size_t dot = host.find('.', pos);
    const std::string_view part = host.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    if (!std::all_of(part.begin(), part.end(), is_digit)) return false;
    // A part here has at most three digits, so stoi cannot overflow; "256" is refused by this
    // test.
    if (std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    pos = dot + 1;
  }
  return parts == 4;
}

bool is_ipv6(std::string_view host) {
  // inet_pton needs a NUL-terminated string, which a string_view does not promise, so the host is
  // copied first.
  const std::string copy(host);
  in6_addr address{};
  return inet_pton(AF_INET6, copy.c_str(), &address) == 1;
}

// RFC 1123 host name: dot-separated labels of letters, digits and '-'.
bool is_host_name(std::string_view host) {
  // 253 is the limit for the whole name and 63 the limit for each label. A trailing dot leaves an
  // empty last label, so "host." is refused.
  if (host.empty() || host.size() > 253) return false;
  std::size_t pos = 0;
  while (true) {
    const std::size_t dot = host.find('.', pos);
    const std::string_view label = host.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
      if (!(is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    }
    if (dot == std::string_view::npos) return true;
    pos = dot + 1;
  }
}

// `"<text>" <what>`, built by appending: GCC 12 at -O3 reports a false overlap
// (-Wrestrict) for "\"" + std::string(text) + ...
std::string quoted(std::string_view text, std::string_view what) {
  std::string message;
  // The extra three bytes hold the two quote marks and the space.
  message.reserve(text.size() + what.size() + 3);
  message += '"';
  message += text;
  message += "\" ";
  message += what;
  return message;
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  // Allowing at most five digits keeps the value inside int for stoi. "65536" passes this test and
  // is refused by the range test below, while "" and "+80" are refused here.
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), is_digit)) return std::nullopt;
  const int value = std::stoi(std::string(text));
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<Endpoint> parse_endpoint(std::string_view text, std::string& error) {
  const auto refuse = [&](const std::string& why) -> std::optional<Endpoint> {
    error = "endpoint \"" + std::string(text) + "\": " + why;
    return std::nullopt;
  };
  // "<proto>/<address>?<metadata>#<config>": metadata and config are not used here.
  const std::string_view locator = text.substr(0, text.find_first_of("?#"));
  const std::size_t slash = locator.find('/');
  if (slash == std::string_view::npos) return refuse("expected <protocol>/<address>");
  const std::string_view protocol = locator.substr(0, slash);
  if (protocol.empty()) return refuse("missing protocol");
  if (protocol != "tcp") return refuse("unsupported protocol \"" + std::string(protocol) + "\" (only tcp)");
  const std::string_view address = locator.substr(slash + 1);

  Endpoint endpoint;
  std::string_view port_text;
  if (!address.empty() && address.front() == '[') {
    const std::size_t close = address.find(']');
    if (close == std::string_view::npos) return refuse("unclosed '[' in IPv6 address");
    const std::string_view host = address.substr(1, close - 1);
    if (!is_ipv6(host)) return refuse(quoted(host, "is not an IPv6 address"));
    // After ']' there must be a ':', so "[::1]" and "[::1]x80" are both "missing port". An empty
    // port after the ':' is refused later by parse_port.
    if (close + 1 >= address.size() || address[close + 1] != ':') return refuse("missing port");
    endpoint.host = std::string(host);
    endpoint.host_kind = HostKind::IPv6;
    port_text = address.substr(close + 2);
  } else {
    // rfind takes the last colon, so the port is whatever follows it. Any earlier colon means an
    // IPv6 address without brackets, which is refused just below.
    const std::size_t colon = address.rfind(':');
    if (colon == std::string_view::npos) return refuse("missing port");
    const std::string_view host = address.substr(0, colon);
    if (host.empty()) return refuse("missing host");
    if (host.find(':') != std::string_view::npos) return refuse("an IPv6 address must be written in brackets");
    const bool numeric = std::all_of(host.begin(), host.end(), [](char c) { return is_digit(c) || c == '.'; });
    if (numeric) {
      if (!is_ipv4(host)) return refuse(quoted(host, "is not an IPv4 address"));
      endpoint.host_kind = HostKind::IPv4;
    } else {
      if (!is_host_name(host)) return refuse(quoted(host, "is not a host name"));
      endpoint.host_kind = HostKind::Name;
    }
    endpoint.host = std::string(host);
    port_text = address.substr(colon + 1);
  }
  const auto port = parse_port(port_text);
  if (!port) return refuse("bad port \"" + std::string(port_text) + "\"");
  endpoint.port = *port;
  return endpoint;
}

}  // namespace zenoh::detail
