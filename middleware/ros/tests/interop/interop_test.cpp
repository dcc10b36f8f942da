// rt/chatter (std_msgs/String) between our layer and an independent peer,
// both directions, keep last 10 so a burst of 10 all arrives. The peer is
// named by the test's first argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dds/child_process.hpp"

namespace
{

using qz_test::ChildProcess;

std::string g_peer;

std::vector<std::string> indices(int count)
{
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    lines.push_back(std::to_string(i));
  }
  return lines;
}

TEST(Interop, PeerReceivesWhatWePublish)
{
  ChildProcess theirs({g_peer, "sub", "10"});
  ChildProcess ours({QZ_DDS_PEER, "pub", "string", "chatter", "--count", "10", "--wait-match", "--linger-ms", "1500"});
  EXPECT_EQ(theirs.read_all(), indices(10));
  EXPECT_EQ(theirs.wait(), 0);
  EXPECT_EQ(ours.wait(), 0);
}

TEST(Interop, WeReceiveWhatThePeerPublishes)
{
  ChildProcess ours({QZ_DDS_PEER, "sub", "string", "chatter", "--expect", "10"});
  ChildProcess theirs({g_peer, "pub", "10"});
  EXPECT_EQ(ours.read_all(), indices(10));
  EXPECT_EQ(ours.wait(), 0);
  std::string line;
  EXPECT_TRUE(theirs.read_line(line));
  EXPECT_EQ(line, "published");
  EXPECT_EQ(theirs.wait(), 0);
}

}  // namespace

int main(int argc, char ** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::cerr << "usage: qz_ros_interop_test <peer program>\n";
    return 2;
  }
  g_peer = argv[1];
  return RUN_ALL_TESTS();
}
