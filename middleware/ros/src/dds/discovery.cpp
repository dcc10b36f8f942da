#include "dds/discovery.hpp"

#include <arpa/inet.h>

#include <memory>
#include <stdexcept>

#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>
#include <fastrtps/utils/IPLocator.h>

namespace qz_dds
{

namespace
{

using eprosima::fastrtps::rtps::IPLocator;
using eprosima::fastrtps::rtps::Locator_t;

// Peers on this host are tried on the ports of participant ids 0..31.
constexpr uint32_t kLocalhostPeersRange = 32;

Locator_t peer_locator(const std::string & peer)
{
  Locator_t locator;
  in_addr address{};
  if (inet_pton(AF_INET, peer.c_str(), &address) == 1) {
    IPLocator::setIPv4(locator, peer);
    return locator;
  }
  // Only names go through the resolver; literals never cause a lookup.
  const auto resolved = IPLocator::resolveNameDNS(peer);
  if (resolved.first.empty()) {
    throw std::invalid_argument("Unable to resolve peer " + peer);
  }
  IPLocator::setIPv4(locator, *resolved.first.begin());
  return locator;
}

}  // namespace

void apply_discovery_range(
  eprosima::fastdds::dds::DomainParticipantQos & qos, qz_rcl::DiscoveryRange range,
  const std::vector<std::string> & static_peers)
{
  // UDP only: shared memory does not work across Fast DDS 2.x/3.x or
  // containers that do not share /dev/shm.
  auto udp = std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>();
  qos.transport().use_builtin_transports = false;

  auto & builtin = qos.wire_protocol().builtin;
  switch (range) {
    case qz_rcl::DiscoveryRange::Off:
      builtin.discovery_config.discoveryProtocol = eprosima::fastrtps::rtps::DiscoveryProtocol_t::NONE;
      udp->interfaceWhiteList.emplace_back("127.0.0.1");
      break;
    case qz_rcl::DiscoveryRange::Localhost:
      // Never listen on multicast; a unicast locator keeps Fast DDS from
      // adding the default multicast one. Every socket stays on loopback.
      builtin.metatrafficMulticastLocatorList.clear();
      builtin.metatrafficUnicastLocatorList.push_back(Locator_t());
      udp->interfaceWhiteList.emplace_back("127.0.0.1");
      udp->maxInitialPeersRange = kLocalhostPeersRange;
      break;
    case qz_rcl::DiscoveryRange::Subnet:
    case qz_rcl::DiscoveryRange::SystemDefault:
      break;
  }

  if (range == qz_rcl::DiscoveryRange::Localhost || range == qz_rcl::DiscoveryRange::Subnet) {
    for (const auto & peer : static_peers) {
      builtin.initialPeersList.push_back(peer_locator(peer));
    }
  }
  if (range == qz_rcl::DiscoveryRange::Localhost) {
    Locator_t localhost;
    IPLocator::setIPv4(localhost, "127.0.0.1");
    builtin.initialPeersList.push_back(localhost);
  }
  if (range == qz_rcl::DiscoveryRange::Subnet && !static_peers.empty()) {
    // Explicit peers replace Fast DDS's default initial peer; keep multicast.
    Locator_t multicast;
    IPLocator::setIPv4(multicast, "239.255.0.1");
    builtin.initialPeersList.push_back(multicast);
  }
  qos.transport().user_transports.push_back(udp);
}

}  // namespace qz_dds
