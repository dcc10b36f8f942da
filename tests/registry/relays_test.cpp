/*
 * Tests the two relay function objects on their own, with FakeNode and FakeSession in place of the
 * real node and session. ZenohToRosRelay parses a payload into the wire type, converts it, and
 * publishes it on its node under a publisher id; on failure it writes a rate-limited line to
 * stderr instead. RosToZenohRelay serializes a ROS message and puts it on its key. IntoRos,
 * FeedHostilePayloads and OutOfRos wrap one relay call each, so the tests can compare published
 * messages, captured stderr and the hex of put bytes.
 */
#include <any>
#include <climits>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BuiltinTypes.hpp"
#include "FakeBridge.hpp"
#include "Relays.hpp"
#include "WireBytes.hpp"
#include "qz_bounded_log/bounded_log.hpp"
#include "qz_test_support/flood.hpp"

namespace QzRos2Bridge {
namespace {

using qz_test_support::from_hex;
using qz_test_support::to_hex;
using test::FakeNode;
using test::FakeSession;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Every Relay call builds a fresh relay on the same node and id, so published keeps growing across
// calls and a test can check that the node is still usable after a failure.
template <typename RosT, typename ProtoT>
struct IntoRos {
  std::shared_ptr<FakeNode> node = std::make_shared<FakeNode>();
  std::int32_t id = 3;

  // Runs the relay on one payload and returns what it wrote on stderr.
  std::string Relay(const std::string& payload) {
    ::testing::internal::CaptureStderr();
    ZenohToRosRelay<RosT, ProtoT, FakeNode>{node, id}(payload);
    return ::testing::internal::GetCapturedStderr();
  }

  const RosT& Published(std::size_t index = 0) const {
    // at() throws if nothing was published, so tests that expect a message assert the count first
    // or rely on this throw.
    return std::any_cast<const RosT&>(node->published.at(index));
  }
};

TEST(ZenohToRosRelay, EmptyPayloadPublishesDefaults) {
  IntoRos<std_msgs::msg::Bool, qz_zenoh::Bool> boolean;
  // An empty payload is a valid protobuf message with every field at its default.
  EXPECT_EQ(boolean.Relay(""), "");
  EXPECT_FALSE(boolean.Published().data);

  IntoRos<std_msgs::msg::Empty, qz_zenoh::Empty> empty;
  EXPECT_EQ(empty.Relay(""), "");
  EXPECT_EQ(empty.node->published.size(), 1u);

  IntoRos<sensor_msgs::msg::Imu, qz_zenoh::Imu> imu;
  imu.node->stamp.sec = 77;
  imu.node->stamp.nanosec = 88;
  EXPECT_EQ(imu.Relay(""), "");
  sensor_msgs::msg::Imu expected;
  expected.header.stamp = imu.node->stamp;
  // The expected message gets w = 0.0 to match an empty payload, which carries a zero w.
  expected.orientation.w = 0.0;
  EXPECT_EQ(imu.Published(), expected);
}

TEST(ZenohToRosRelay, StampIsTheNodeClockNotTheWireTime) {
  IntoRos<sensor_msgs::msg::Temperature, qz_zenoh::Temperature> relay;
  relay.node->stamp.sec = 1000;
  relay.node->stamp.nanosec = 1;
  // time 12.5, frame_id "t"
  EXPECT_EQ(relay.Relay(from_hex("09 00 00 00 00 00 00 29 40 12 01 74")), "");
  // The node's stamp of 1000 s and 1 ns wins over the 12.5 carried on the wire, while frame_id
  // still comes from the payload.
  EXPECT_EQ(relay.Published().header.stamp.sec, 1000);
  EXPECT_EQ(relay.Published().header.stamp.nanosec, 1u);
  EXPECT_EQ(relay.Published().header.frame_id, "t");
  // Exactly one clock read for one message with a header.
  EXPECT_EQ(relay.node->clock_reads, 1);
}

TEST(ZenohToRosRelay, UInt8KeepsLowBits) {
  IntoRos<std_msgs::msg::UInt8, qz_zenoh::UInt8> relay;
  relay.Relay(from_hex("08 AC 02"));
  // The varint AC 02 is 300; only the low 8 bits are kept, and 300 mod 256 = 44.
  EXPECT_EQ(relay.Published().data, 44);
}

TEST(ZenohToRosRelay, MalformedPayloadIsDroppedAndTheNextOneGoesThrough) {
  IntoRos<std_msgs::msg::Int32, qz_zenoh::Int32> relay;
  relay.id = 12;
  // A lone tag byte with no value fails to parse; the line names the relay's id, here 12, and
  // nothing is published.
  EXPECT_EQ(relay.Relay(from_hex("08")), "[Bridge] protobuf parse error on publisher [12]\n");
  EXPECT_TRUE(relay.node->published.empty());

  // The same relay object type with the same node works on the next payload, so a failure leaves
  // no lasting state.
  EXPECT_EQ(relay.Relay(from_hex("08 05")), "");
  ASSERT_EQ(relay.node->published.size(), 1u);
  EXPECT_EQ(relay.Published().data, 5);
}

// The parser counts in int: a view of 2^31 bytes or more must be refused
// before anything reads it (here only its first byte exists).
TEST(ZenohToRosRelay, PayloadTooLongForTheParserIsRefusedUnread) {
  auto node = std::make_shared<FakeNode>();
  const char byte = 0;
  // INT_MAX + 1 = 2^31, the first length the parser's int count cannot hold; the view points at a
  // single real byte.
  const std::string_view huge(&byte, static_cast<std::size_t>(INT_MAX) + 1);
  ::testing::internal::CaptureStderr();
  ZenohToRosRelay<std_msgs::msg::Empty, qz_zenoh::Empty, FakeNode>{node, 1}(huge);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Bridge] protobuf parse error on publisher [1]\n");
  EXPECT_TRUE(node->published.empty());
}

TEST(ZenohToRosRelay, IllFormedUtf8FailsTheParse) {
  IntoRos<std_msgs::msg::String, qz_zenoh::String> relay;
  // The protobuf runtime writes its own complaint first.
  EXPECT_THAT(relay.Relay(from_hex("0A 01 FF")),
              EndsWith("[Bridge] protobuf parse error on publisher [3]\n"));
  EXPECT_TRUE(relay.node->published.empty());
}

TEST(ZenohToRosRelay, PublishFailureIsReportedWithTheNodesText) {
  IntoRos<std_msgs::msg::Bool, qz_zenoh::Bool> relay;
  // A negative id is printed as it is, in the brackets and in the node's text.
  relay.id = -2;
  relay.node->publish_error = true;
  // The text after the colon is the what() of the exception thrown by the node.
  EXPECT_EQ(relay.Relay(from_hex("08 01")),
            "[Bridge] publish error [-2]: Publisher ID -2 not found\n");

  relay.node->publish_error = false;
  EXPECT_EQ(relay.Relay(from_hex("08 01")), "");
  EXPECT_TRUE(relay.Published().data);
}

// A peer that floods one channel with samples that fail: a few lines a
// second, the first exact, then one summary counting the rest; another
// channel's lines still come out.
TEST(ZenohToRosRelay, FloodsOfFailuresWriteBoundedLinesPerChannel) {
  struct Case {
    const char* name;
    const char* payload_hex;
    bool publish_error;
    std::string line;
    std::string summary;
    std::string line_of_channel_4;
  };
  // Each case gives the expected first line, the summary with {} where the count of suppressed
  // lines goes, and the line a different id should still produce.
  const Case cases[] = {
      {"malformed", "08", false, "[Bridge] protobuf parse error on publisher [3]",
       "[Bridge] {} more protobuf parse errors on publisher [3] in the last 10 s",
       "[Bridge] protobuf parse error on publisher [4]"},
      {"unpublishable", "08 01", true, "[Bridge] publish error [3]: Publisher ID 3 not found",
       "[Bridge] {} more publish errors on publisher [3] in the last 10 s",
       "[Bridge] publish error [4]: Publisher ID 4 not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto node = std::make_shared<FakeNode>();
    node->publish_error = c.publish_error;
    const std::string payload = from_hex(c.payload_hex);
    const ZenohToRosRelay<std_msgs::msg::Bool, qz_zenoh::Bool, FakeNode> relay{node, 3};
    // 2000 failing samples, sent as fast as send_flood can send them.
    const qz_test_support::Flood flood{.sent = 2000, .line = c.line, .summary = c.summary};
    ::testing::internal::CaptureStderr();
    const auto lasted = qz_test_support::send_flood(flood, [&] { relay(payload); });
    // Moves the log's clock 10 s forward so that the summary is written now instead of waiting.
    qz_bounded_log::flush_due(qz_bounded_log::Clock::now() + 10s);
    EXPECT_EQ(qz_test_support::check_flood(::testing::internal::GetCapturedStderr(), flood, lasted),
              "");

    ::testing::internal::CaptureStderr();
    // Id 4 is a separate channel: after the flood on id 3, its first failure still comes out in
    // full.
    ZenohToRosRelay<std_msgs::msg::Bool, qz_zenoh::Bool, FakeNode>{node, 4}(payload);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line_of_channel_4 + "\n");
  }
}

// A point whose time_from_start cannot be a Duration is dropped, not cast.
TEST(ZenohToRosRelay, TrajectoryPointWithoutDurationFormIsDropped) {
  IntoRos<trajectory_msgs::msg::JointTrajectoryPoint, qz_zenoh::JointTrajectoryPoint> relay;
  qz_zenoh::JointTrajectoryPoint wire;
  // Infinity cannot be split into whole seconds and nanoseconds, so this point is reported as a
  // publish error and dropped.
  wire.set_time_from_start(std::numeric_limits<double>::infinity());
  EXPECT_EQ(relay.Relay(wire.SerializeAsString()),
            "[Bridge] publish error [3]: time_from_start inf s has no Duration form\n");
  EXPECT_TRUE(relay.node->published.empty());

  wire.set_time_from_start(-0.5);
  EXPECT_EQ(relay.Relay(wire.SerializeAsString()), "");
  // -0.5 s becomes -1 s plus 500000000 ns, keeping nanosec non-negative.
  EXPECT_EQ(relay.Published().time_from_start.sec, -1);
  EXPECT_EQ(relay.Published().time_from_start.nanosec, 500000000u);
  EXPECT_EQ(relay.node->clock_reads, 0);  // no header, so no clock
}

// Hostile payloads on every builtin type: each is either published or
// dropped with the parse-failure line, never anything worse.
struct FeedHostilePayloads {
  // Every payload is run through every registered type.
  std::vector<std::string> payloads;
  // Counts Register calls, so the test can check that all 27 types were fed.
  int types = 0;

  template <typename RosT, typename ProtoT>
  void Register(const std::string& type_name) {
    SCOPED_TRACE(type_name);
    ++types;
    for (const std::string& payload : payloads) {
      SCOPED_TRACE(to_hex(payload));
      IntoRos<RosT, ProtoT> relay;
      const std::string written = relay.Relay(payload);
      // Empty published means the relay refused the payload; protobuf's own message may come
      // before the bridge's line, hence EndsWith.
      if (relay.node->published.empty()) {
        EXPECT_THAT(written, EndsWith("[Bridge] protobuf parse error on publisher [3]\n"));
      } else {
        EXPECT_EQ(written, "");
      }
    }
  }
};

TEST(ZenohToRosRelay, HostilePayloadsNeverCrashAnyType) {
  FeedHostilePayloads feed;
  for (const char* hex :
       {"FF", "08 FF FF FF FF FF FF FF FF FF FF 01",     // overlong varint
        "0A FF FF FF FF 0F",                             // length far beyond the payload
        "0A 05 01",                                      // length one byte short
        "1A 02 0A 05",                                   // nested length beyond its parent
        "0B 0C", "00", "09 00 00",                       // groups, field 0, cut double
        "52 03 00 00 80", "1A 07 00 00 00 00 00 00 F0",  // packed lists not a whole element
        "12 02 C3 28"})                                  // ill-formed UTF-8 in field 2
  {
    feed.payloads.push_back(from_hex(hex));
  }
  std::string nested;
  // Each level adds a tag and a one-byte length, so the size grows 2, 4, ... up to 120; the
  // largest length written is 118, which still fits in one varint byte.
  for (int depth = 0; depth < 60; ++depth) {  // field 3 inside field 3 ..., lengths valid
    nested = from_hex("1A") + static_cast<char>(nested.size()) + nested;
  }
  feed.payloads.push_back(nested);
  // A linear congruential generator; each byte is taken from the state's top 8 bits.
  std::uint32_t state = 12345;  // fixed seed: the same bytes every run
  for (int i = 0; i < 50; ++i) {
    std::string bytes;
    // Lengths run 1 to 40 and then 1 to 10 across the 50 payloads.
    for (int j = 0; j < 1 + i % 40; ++j) {
      state = state * 1103515245u + 12345u;
      bytes += static_cast<char>(state >> 24);
    }
    feed.payloads.push_back(bytes);
  }
  RegisterBuiltinTypesIn(feed);
  // Must match the 27 rows that builtin_types_test expects.
  EXPECT_EQ(feed.types, 27);
}

template <typename RosT, typename ProtoT>
std::string OutOfRos(const RosT& message) {
  FakeSession session;
  // A fixed key, so each test also checks that the relay puts on the key it was given.
  RosToZenohRelay<RosT, ProtoT, FakeSession>{session, "qz/b/data/t"}(message);
  EXPECT_EQ(session.puts.size(), 1u);
  EXPECT_EQ(session.puts.at(0).key, "qz/b/data/t");
  return to_hex(session.puts.at(0).bytes);
}

TEST(RosToZenohRelay, PutsTheSerializedMessageOnItsKey) {
  // An empty message serializes to zero bytes, which to_hex shows as an empty string.
  EXPECT_EQ((OutOfRos<std_msgs::msg::Empty, qz_zenoh::Empty>({})), "");
  EXPECT_EQ((OutOfRos<std_msgs::msg::Int32, qz_zenoh::Int32>(std_msgs::msg::Int32{-1})),
            "08 FF FF FF FF FF FF FF FF FF 01");

  sensor_msgs::msg::Range range;
  range.header.stamp.sec = -1;
  // -1 s plus 500000000 ns is -0.5 s, so the wire carries -0.5 as a double in field 1.
  range.header.stamp.nanosec = 500000000;
  EXPECT_EQ((OutOfRos<sensor_msgs::msg::Range, qz_zenoh::Range>(range)),
            "09 00 00 00 00 00 00 E0 BF");
}

TEST(RosToZenohRelay, IllFormedUtf8StillGoesOut) {
  ::testing::internal::CaptureStderr();
  const std::string hex =
      OutOfRos<std_msgs::msg::String, qz_zenoh::String>(std_msgs::msg::String{"\xFF"});
  const std::string complaint = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(hex, "0A 01 FF");
  EXPECT_THAT(complaint, HasSubstr("qz_zenoh.String.value"));
}

}  // namespace
}  // namespace QzRos2Bridge
