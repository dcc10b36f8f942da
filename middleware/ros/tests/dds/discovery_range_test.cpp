// ROS_AUTOMATIC_DISCOVERY_RANGE, ROS_STATIC_PEERS and CYCLONEDDS_URI as the
// Cyclone DDS configuration of the participant's domain.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds/discovery.hpp"

namespace
{

using qz_rcl::DiscoveryRange;
using ::testing::HasSubstr;
using ::testing::Not;

// The exact text that pins Cyclone to the loopback interface and turns multicast off; it is
// searched as one string, so its attribute order and spacing must match the generated XML.
constexpr const char * kLoopbackOnly =
  "<Interfaces><NetworkInterface "
  "address=\"127.0.0.1\"/></Interfaces><AllowMulticast>false</AllowMulticast>";
// Expected in every case but Off, which is the only row whose fixed_ports is false.
constexpr const char * kFixedPorts = "<ParticipantIndex>auto</ParticipantIndex>";

// One row per range: the inputs given to domain_config and what its output must and must not
// contain.
struct RangeCase
{
  const char * name;
  DiscoveryRange range;
  std::vector<std::string> static_peers;
  bool loopback_only;
  bool fixed_ports;
  const char * peers;  // the whole <Peers> element, or nullptr for none
};

TEST(DiscoveryRange, EachRangeBecomesItsCycloneSettings)
{
  const std::vector<RangeCase> cases = {
    {"subnet keeps Cyclone's multicast defaults", DiscoveryRange::Subnet, {}, false, true, nullptr},
    {"system default as subnet", DiscoveryRange::SystemDefault, {}, false, true, nullptr},
    {"subnet with static peers keeps multicast too",
     DiscoveryRange::Subnet,
     {"127.0.0.5"},
     false,
     true,
     "<Peers><Peer address=\"127.0.0.5\"/><Peer address=\"239.255.0.1\"/></Peers>"},
    {"localhost stays on loopback",
     DiscoveryRange::Localhost,
     {"127.0.0.7"},
     true,
     true,
     "<Peers><Peer address=\"127.0.0.7\"/><Peer address=\"127.0.0.1\"/></Peers>"},
    {"a peer name is resolved",
     DiscoveryRange::Localhost,
     {"localhost"},
     true,
     true,
     "<Peers><Peer address=\"127.0.0.1\"/><Peer address=\"127.0.0.1\"/></Peers>"},
    {"off discovers nothing and ignores static peers",
     DiscoveryRange::Off,
     {"127.0.0.9"},
     true,
     false,
     nullptr},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    // An empty user configuration, so nothing may be appended after the generated XML.
    const std::string config = qz_dds::domain_config(c.range, c.static_peers, "");
    EXPECT_THAT(config, HasSubstr("<SharedMemory><Enable>false</Enable></SharedMemory>"));
    EXPECT_EQ(config.find(kLoopbackOnly) != std::string::npos, c.loopback_only);
    // AllowMulticast appears only in the loopback case, so the Subnet rows leave Cyclone's
    // multicast settings untouched.
    EXPECT_EQ(config.find("AllowMulticast") != std::string::npos, c.loopback_only);
    EXPECT_EQ(config.find(kFixedPorts) != std::string::npos, c.fixed_ports);
    if (c.peers != nullptr) {
      EXPECT_THAT(config, HasSubstr(c.peers));
    } else {
      EXPECT_THAT(config, Not(HasSubstr("<Peer")));
    }
    // A comma only separates the generated XML from a user configuration, so an empty one must
    // leave no trailing comma.
    EXPECT_THAT(config, Not(HasSubstr(",")));
  }
}

TEST(DiscoveryRange, UserConfigurationComesLastAndSoWins)
{
  for (const std::string user :
       {"file:///etc/cyclone.xml", "<CycloneDDS><Domain><General/></Domain></CycloneDDS>"}) {
    const std::string config = qz_dds::domain_config(DiscoveryRange::Localhost, {}, user);
    EXPECT_THAT(config, ::testing::StartsWith("<CycloneDDS>"));
    // Both a file URI and inline XML are appended unchanged after the generated XML and a comma,
    // so the user's part comes after ours.
    EXPECT_THAT(config, ::testing::EndsWith("</CycloneDDS>," + user));
  }
}

}  // namespace
