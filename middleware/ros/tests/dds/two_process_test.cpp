// Publisher and subscriber in two processes over DDS (loopback namespace).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.hpp"

namespace
{

using qz_test::ChildProcess;

// Puts the peer program's path first, so that the vector forms a whole command line for
// ChildProcess.
std::vector<std::string> peer(std::vector<std::string> args)
{
  args.insert(args.begin(), QZ_DDS_PEER);
  return args;
}

// Covers the half-open range [from, to) as strings, to match the subscriber's one-index-per-line
// output. For example, indices(2, 5) gives "2", "3", "4".
std::vector<std::string> indices(int from, int to)
{
  std::vector<std::string> lines;
  for (int i = from; i < to; ++i) {
    lines.push_back(std::to_string(i));
  }
  return lines;
}

TEST(TwoProcesses, ReliableDeliversEveryMessageInOrderForSeveralTypes)
{
  for (const char * type : {"string", "int32", "twist"}) {
    SCOPED_TRACE(type);
    // The subscriber starts first, and the publisher is asked to wait for a match. A depth equal
    // to the count of 50 lets every message be held, so all 50 are expected in order.
    ChildProcess subscriber(peer({"sub", type, "chatter", "--expect", "50", "--depth", "50"}));
    ChildProcess publisher(peer(
      {"pub", type, "chatter", "--count", "50", "--depth", "50", "--wait-match", "--linger-ms",
       "500"}));
    EXPECT_EQ(subscriber.read_all(), indices(0, 50));
    EXPECT_EQ(subscriber.wait(), 0);
    EXPECT_EQ(publisher.wait(), 0);
  }
}

TEST(TwoProcesses, BestEffortDeliversInOrder)
{
  // Best effort may drop messages, so the subscriber asks for only one. The loop checks that
  // whatever arrived is strictly increasing, not that it is complete.
  ChildProcess subscriber(
    peer({"sub", "int32", "fast", "--best-effort", "--expect", "1", "--timeout-ms", "5000"}));
  ChildProcess publisher(peer(
    {"pub", "int32", "fast", "--best-effort", "--count", "20", "--wait-match", "--linger-ms",
     "300"}));
  const auto lines = subscriber.read_all();
  EXPECT_EQ(subscriber.wait(), 0);
  ASSERT_FALSE(lines.empty());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_LT(std::stoi(lines[i - 1]), std::stoi(lines[i]));
  }
  EXPECT_EQ(publisher.wait(), 0);
}

TEST(TwoProcesses, ReliableReaderIgnoresBestEffortWriter)
{
  // A best-effort writer and a subscriber with no --best-effort are expected never to match. The
  // publisher therefore has no --wait-match, and its 3000 ms linger outlasts the subscriber's 1500
  // ms timeout, which ends with status 1.
  ChildProcess publisher(
    peer({"pub", "int32", "mismatch", "--best-effort", "--count", "5", "--linger-ms", "3000"}));
  ChildProcess subscriber(
    peer({"sub", "int32", "mismatch", "--expect", "1", "--timeout-ms", "1500"}));
  EXPECT_TRUE(subscriber.read_all().empty());
  EXPECT_EQ(subscriber.wait(), 1);
}

TEST(TwoProcesses, TransientLocalLateJoinerGetsTheLastDepthMessages)
{
  ChildProcess publisher(peer(
    {"pub", "string", "latched", "--transient-local", "--depth", "3", "--count", "5", "--linger-ms",
     "20000"}));
  std::string line;
  // Waiting for "published" ensures that all five messages are written before the late reader
  // starts.
  ASSERT_TRUE(publisher.read_line(line));
  ASSERT_EQ(line, "published");

  ChildProcess late(
    peer({"sub", "string", "latched", "--transient-local", "--depth", "10", "--expect", "3"}));
  // Of messages 0..4, only the last three are expected, since the publisher's depth is 3. The
  // reader's larger depth of 10 does not widen that.
  EXPECT_EQ(late.read_all(), indices(2, 5));
  EXPECT_EQ(late.wait(), 0);

  // A volatile reader joining late gets none of the history.
  ChildProcess volatile_late(
    peer({"sub", "string", "latched", "--expect", "1", "--timeout-ms", "1500"}));
  EXPECT_TRUE(volatile_late.read_all().empty());
  EXPECT_EQ(volatile_late.wait(), 1);
}

// Which settings of the two processes still find each other.
TEST(TwoProcesses, DomainAndDiscoveryRangeDecideWhoMeets)
{
  struct Case
  {
    const char * name;
    std::vector<std::string> subscriber_env;
    std::vector<std::string> publisher_env;
    bool meet;
  };
  // Mixed LOCALHOST and SUBNET ranges, and ROS_LOCALHOST_ONLY on one side only, are still expected
  // to meet. Different domains, or discovery OFF on one side, are expected not to meet.
  const std::vector<Case> cases = {
    {"same domain 7", {"ROS_DOMAIN_ID=7"}, {"ROS_DOMAIN_ID=7"}, true},
    {"domains 7 and 8", {"ROS_DOMAIN_ID=7"}, {"ROS_DOMAIN_ID=8"}, false},
    {"both localhost",
     {"ROS_AUTOMATIC_DISCOVERY_RANGE=LOCALHOST"},
     {"ROS_AUTOMATIC_DISCOVERY_RANGE=LOCALHOST"},
     true},
    {"localhost and subnet",
     {"ROS_AUTOMATIC_DISCOVERY_RANGE=LOCALHOST"},
     {"ROS_AUTOMATIC_DISCOVERY_RANGE=SUBNET"},
     true},
    {"deprecated localhost only", {"ROS_LOCALHOST_ONLY=1"}, {}, true},
    {"static peer on subnet", {"ROS_STATIC_PEERS=127.0.0.1"}, {"ROS_STATIC_PEERS=127.0.0.1"}, true},
    {"discovery off", {"ROS_AUTOMATIC_DISCOVERY_RANGE=OFF"}, {}, false},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    // When no meeting is expected, the timeouts are short so that the case ends quickly. The
    // publisher's 3000 ms outlasts the subscriber's 2500 ms.
    ChildProcess subscriber(
      peer({"sub", "int32", "meet", "--expect", "3", "--timeout-ms", c.meet ? "15000" : "2500"}),
      c.subscriber_env);
    ChildProcess publisher(
      peer(
        {"pub", "int32", "meet", "--count", "3", "--wait-match", "--linger-ms", "500",
         "--timeout-ms", c.meet ? "15000" : "3000"}),
      c.publisher_env);
    const auto lines = subscriber.read_all();
    if (c.meet) {
      EXPECT_EQ(lines, indices(0, 3));
      EXPECT_EQ(subscriber.wait(), 0);
      EXPECT_EQ(publisher.wait(), 0);
    } else {
      EXPECT_TRUE(lines.empty());
      EXPECT_EQ(subscriber.wait(), 1);
      EXPECT_EQ(publisher.wait(), 1);  // never matched
    }
  }
}

}  // namespace
