// rt/chatter between our layer and an independent peer, both directions, on
// several types, keep last 10 so a burst of 10 all arrives; and bursts of
// fresh peer writers into one long-lived subscription of ours. The peer is
// named by the test's first argument.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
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

// The types both sides have; the peer's code for each comes from its vendor's
// generator.
const std::vector<std::string> kTypes = {"string", "int32", "twist"};

TEST(Interop, PeerReceivesWhatWePublish)
{
  for (const auto & type : kTypes) {
    SCOPED_TRACE(type);
    ChildProcess theirs({g_peer, "sub", type, "10"});
    ChildProcess ours(
      {QZ_DDS_PEER, "pub", type, "chatter", "--count", "10", "--wait-match", "--linger-ms",
       "1500"});
    EXPECT_EQ(theirs.read_all(), indices(10));
    EXPECT_EQ(theirs.wait(), 0);
    EXPECT_EQ(ours.wait(), 0);
  }
}

TEST(Interop, WeReceiveWhatThePeerPublishes)
{
  for (const auto & type : kTypes) {
    SCOPED_TRACE(type);
    ChildProcess ours({QZ_DDS_PEER, "sub", type, "chatter", "--expect", "10"});
    ChildProcess theirs({g_peer, "pub", type, "10"});
    EXPECT_EQ(ours.read_all(), indices(10));
    EXPECT_EQ(ours.wait(), 0);
    std::string line;
    EXPECT_TRUE(theirs.read_line(line));
    EXPECT_EQ(line, "published");
    EXPECT_EQ(theirs.wait(), 0);
  }
}

// Resident memory of a process, in KiB.
long resident_kib(pid_t pid)
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

// One long-lived reliable keep-last-10 subscription of ours, five bursts of
// 50,000 small messages, each from a fresh reliable keep-all writer of the
// peer: every writer has all its samples acknowledged within 10 s (the peer
// says "acked"), the newest sample of every burst arrives, and our memory
// stays flat from burst to burst.
TEST(Interop, LongLivedSubscriptionKeepsUpWithBurstsFromFreshWriters)
{
  if (const char * why = std::getenv("QZ_INTEROP_BURST_SKIP")) {
    GTEST_SKIP() << why;
  }
  constexpr int kBursts = 5;
  const std::string last = std::to_string(50000 - 1);
  // AddressSanitizer's quarantine of freed memory would look like growth.
  const char * asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options =
    std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":quarantine_size_mb=4";
  ChildProcess ours(
    {QZ_DDS_PEER, "sub", "string", "chatter", "--depth", "10", "--only", last, "--expect",
     std::to_string(kBursts), "--timeout-ms", "120000"},
    {asan_options});
  ChildProcess theirs({g_peer, "burst", std::to_string(kBursts), "50000"});
  std::vector<long> resident;
  for (int b = 0; b < kBursts; ++b) {
    SCOPED_TRACE("burst " + std::to_string(b));
    std::string line;
    ASSERT_TRUE(theirs.read_line(line));
    ASSERT_EQ(line, "acked " + std::to_string(b));
    ASSERT_TRUE(ours.read_line(line));
    EXPECT_EQ(line, last);
    resident.push_back(resident_kib(ours.pid()));
  }
  EXPECT_EQ(theirs.wait(), 0);
  EXPECT_EQ(ours.wait(), 0);
  // A generous bound: a leak of one slot per sample would be far beyond it.
  EXPECT_LT(resident.back() - resident.front(), 16 * 1024)
    << "resident KiB after each burst: " << ::testing::PrintToString(resident);
  std::cout << "resident KiB after each burst: " << ::testing::PrintToString(resident) << std::endl;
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
