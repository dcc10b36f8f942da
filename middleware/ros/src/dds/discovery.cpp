#include "dds/discovery.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <stdexcept>

namespace qz_dds
{

namespace
{

// Peers on this host are tried on the ports of participant indices 0..31,
// which is where ROS nodes in LOCALHOST mode look for each other.
constexpr const char * kMaxParticipantIndex = "32";
constexpr const char * kSpdpMulticast = "239.255.0.1";

// The IPv4 address of a static peer. Only names go through the resolver;
// literals never cause a lookup.
std::string peer_address(const std::string & peer)
{
  in_addr address{};
  if (inet_pton(AF_INET, peer.c_str(), &address) == 1) {
    return peer;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo * found = nullptr;
  if (getaddrinfo(peer.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    throw std::invalid_argument("Unable to resolve peer " + peer);
  }
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(
    AF_INET, &reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr, text, sizeof(text));
  freeaddrinfo(found);
  return text;
}

}  // namespace

std::string domain_config(
  qz_rcl::DiscoveryRange range, const std::vector<std::string> & static_peers,
  const std::string & user_uri)
{
  const bool loopback_only =
    range == qz_rcl::DiscoveryRange::Localhost || range == qz_rcl::DiscoveryRange::Off;
  std::string general;
  if (loopback_only) {
    general =
      "<Interfaces><NetworkInterface address=\"127.0.0.1\"/></Interfaces>"
      "<AllowMulticast>false</AllowMulticast>";
  }

  std::vector<std::string> peers;
  if (range == qz_rcl::DiscoveryRange::Localhost || range == qz_rcl::DiscoveryRange::Subnet) {
    for (const auto & peer : static_peers) {
      peers.push_back(peer_address(peer));
    }
  }
  if (range == qz_rcl::DiscoveryRange::Localhost) {
    peers.emplace_back("127.0.0.1");
  }
  if (range == qz_rcl::DiscoveryRange::Subnet && !static_peers.empty()) {
    // Explicit peers replace Cyclone's default multicast peer; keep it.
    peers.emplace_back(kSpdpMulticast);
  }

  std::string discovery;
  if (range != qz_rcl::DiscoveryRange::Off) {
    // Fixed ports per participant index, so that unicast-only peers on this
    // host (LOCALHOST mode, static peers) find us.
    discovery = std::string("<ParticipantIndex>auto</ParticipantIndex><MaxAutoParticipantIndex>") +
                kMaxParticipantIndex + "</MaxAutoParticipantIndex>";
  }
  if (!peers.empty()) {
    discovery += "<Peers>";
    for (const auto & peer : peers) {
      discovery += "<Peer address=\"" + peer + "\"/>";
    }
    discovery += "</Peers>";
  }

  // UDP only: no shared memory, whatever the Cyclone build offers.
  std::string config =
    "<CycloneDDS><Domain id=\"any\"><General>" + general + "</General><Discovery>" + discovery +
    "</Discovery><SharedMemory><Enable>false</Enable></SharedMemory></Domain></CycloneDDS>";
  if (!user_uri.empty()) {
    config += "," + user_uri;
  }
  return config;
}

}  // namespace qz_dds
