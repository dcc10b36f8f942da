// ROS_AUTOMATIC_DISCOVERY_RANGE and ROS_STATIC_PEERS on the participant QoS.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>
#include <fastrtps/utils/IPLocator.h>

#include "dds/discovery.hpp"

namespace
{

namespace dds = eprosima::fastdds::dds;
using eprosima::fastrtps::rtps::IPLocator;
using qz_rcl::DiscoveryRange;

std::vector<std::string> peer_addresses(const dds::DomainParticipantQos & qos)
{
  std::vector<std::string> addresses;
  for (const auto & locator : qos.wire_protocol().builtin.initialPeersList) {
    addresses.push_back(IPLocator::ip_to_string(locator));
  }
  return addresses;
}

std::shared_ptr<eprosima::fastdds::rtps::UDPv4TransportDescriptor> udp_of(const dds::DomainParticipantQos & qos)
{
  EXPECT_FALSE(qos.transport().use_builtin_transports) << "shared memory must stay off";
  EXPECT_EQ(qos.transport().user_transports.size(), 1u);
  return std::dynamic_pointer_cast<eprosima::fastdds::rtps::UDPv4TransportDescriptor>(
    qos.transport().user_transports.at(0));
}

TEST(DiscoveryRange, EveryRangeUsesUdpOnly)
{
  for (auto range : {DiscoveryRange::Subnet, DiscoveryRange::SystemDefault, DiscoveryRange::Localhost,
                     DiscoveryRange::Off}) {
    dds::DomainParticipantQos qos;
    qz_dds::apply_discovery_range(qos, range, {});
    ASSERT_NE(udp_of(qos), nullptr);
  }
}

TEST(DiscoveryRange, SubnetKeepsFastDdsDefaults)
{
  dds::DomainParticipantQos qos;
  qz_dds::apply_discovery_range(qos, DiscoveryRange::Subnet, {});
  EXPECT_TRUE(qos.wire_protocol().builtin.initialPeersList.empty());
  EXPECT_TRUE(qos.wire_protocol().builtin.metatrafficMulticastLocatorList.empty());
  EXPECT_TRUE(udp_of(qos)->interfaceWhiteList.empty());
  EXPECT_EQ(qos.wire_protocol().builtin.discovery_config.discoveryProtocol,
            eprosima::fastrtps::rtps::DiscoveryProtocol_t::SIMPLE);
}

TEST(DiscoveryRange, SubnetWithStaticPeersKeepsMulticastToo)
{
  dds::DomainParticipantQos qos;
  qz_dds::apply_discovery_range(qos, DiscoveryRange::Subnet, {"127.0.0.5"});
  EXPECT_EQ(peer_addresses(qos), (std::vector<std::string>{"127.0.0.5", "239.255.0.1"}));
}

TEST(DiscoveryRange, LocalhostStaysOnLoopback)
{
  dds::DomainParticipantQos qos;
  qz_dds::apply_discovery_range(qos, DiscoveryRange::Localhost, {"127.0.0.7"});
  const auto & builtin = qos.wire_protocol().builtin;
  EXPECT_TRUE(builtin.metatrafficMulticastLocatorList.empty());
  EXPECT_EQ(builtin.metatrafficUnicastLocatorList.size(), 1u);
  EXPECT_EQ(peer_addresses(qos), (std::vector<std::string>{"127.0.0.7", "127.0.0.1"}));
  const auto udp = udp_of(qos);
  EXPECT_EQ(udp->interfaceWhiteList, (std::vector<std::string>{"127.0.0.1"}));
  EXPECT_EQ(udp->maxInitialPeersRange, 32u);
}

TEST(DiscoveryRange, OffDiscoversNothingAndIgnoresStaticPeers)
{
  dds::DomainParticipantQos qos;
  qz_dds::apply_discovery_range(qos, DiscoveryRange::Off, {"127.0.0.9"});
  EXPECT_EQ(qos.wire_protocol().builtin.discovery_config.discoveryProtocol,
            eprosima::fastrtps::rtps::DiscoveryProtocol_t::NONE);
  EXPECT_TRUE(peer_addresses(qos).empty());
}

}  // namespace
