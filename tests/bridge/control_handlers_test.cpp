/*
 * Tests the control handlers against FakeChannelBackend and a real ChannelRegistry. Each handler
 * turns a request into a ControlResponse that carries the request id, a status, the new channel id
 * and an error text, and the fake's call log shows which backend calls it made and in what order.
 * The cases cover how data keys are formed, replies with empty messages, id numbering across
 * failures, refused types, QoS defaults and the independence of the publisher and subscriber
 * tables.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ControlHandlers.hpp"
#include "FakeChannelBackend.hpp"

namespace {

using qz_zenoh::ControlResponse;

// Equal to the fake's default prefix, so the expected keys match what the handlers build from
// KeyPrefix().
const std::string kPrefix = "qz/11111111-2222-4333-8444-555555555555";

// These builders leave QoS unset; a test that needs QoS sets it through mutable_qos.
qz_zenoh::ControlCreatePublisher CreatePublisherRequest(std::uint32_t request_id,
                                                        const std::string& topic,
                                                        const std::string& type) {
  qz_zenoh::ControlCreatePublisher request;
  request.set_request_id(request_id);
  request.set_topic_name(topic);
  request.set_msg_type(type);
  return request;
}

qz_zenoh::ControlCreateSubscriber CreateSubscriberRequest(std::uint32_t request_id,
                                                          const std::string& topic,
                                                          const std::string& type) {
  qz_zenoh::ControlCreateSubscriber request;
  request.set_request_id(request_id);
  request.set_topic_name(topic);
  request.set_msg_type(type);
  return request;
}

qz_zenoh::ControlRemovePublisher RemovePublisherRequest(std::uint32_t request_id,
                                                        std::uint32_t id) {
  qz_zenoh::ControlRemovePublisher request;
  request.set_request_id(request_id);
  request.set_publisher_id(id);
  return request;
}

qz_zenoh::ControlRemoveSubscriber RemoveSubscriberRequest(std::uint32_t request_id,
                                                          std::uint32_t id) {
  qz_zenoh::ControlRemoveSubscriber request;
  request.set_request_id(request_id);
  request.set_subscriber_id(id);
  return request;
}

// Checks all four fields at once, so a failure reply that leaked a result id, or a success that
// carried text, would be caught.
void ExpectReply(const ControlResponse& reply, std::uint32_t request_id,
                 qz_zenoh::ControlStatus status, std::uint32_t result_id,
                 const std::string& error_message) {
  EXPECT_EQ(reply.request_id(), request_id);
  EXPECT_EQ(reply.status(), status);
  EXPECT_EQ(reply.result_id(), result_id);
  EXPECT_EQ(reply.error_message(), error_message);
}

// Each test gets a new fake and registry, so ids start again at 0 and the call log starts empty.
class ControlHandlersTest : public ::testing::Test {
 protected:
  FakeChannelBackend backend;
  ChannelRegistry channels;
};

// MakeDataKey puts "/data" and the topic side by side: a topic without a leading '/' runs into
// "data", an empty topic leaves the key ending in "/data", and an empty prefix still leaves a
// leading '/'.
TEST(DataKeyTest, AppendsDataAndTheTopicWithoutSeparator) {
  EXPECT_EQ(MakeDataKey("qz/abc", "/chatter"), "qz/abc/data/chatter");
  EXPECT_EQ(MakeDataKey("qz/abc", "chatter"), "qz/abc/datachatter");
  EXPECT_EQ(MakeDataKey("qz/abc", ""), "qz/abc/data");
  EXPECT_EQ(MakeDataKey("", "/a/b"), "/data/a/b");
}

// Equal bytes with a reference that sets neither status nor error text mean the SUCCESS status and
// the empty message put nothing on the wire.
TEST(MakeResponseTest, EmptyMessageLeavesTheFieldUnsetOnTheWire) {
  const ControlResponse ok = MakeResponse(7, qz_zenoh::CONTROL_STATUS_SUCCESS, 3, "");
  ExpectReply(ok, 7, qz_zenoh::CONTROL_STATUS_SUCCESS, 3, "");
  qz_zenoh::ControlResponse reference;
  reference.set_request_id(7);
  reference.set_result_id(3);
  EXPECT_EQ(ok.SerializeAsString(), reference.SerializeAsString());

  // The largest uint32 request id must come back unchanged.
  const ControlResponse failed =
      MakeResponse(0xFFFFFFFFu, qz_zenoh::CONTROL_STATUS_NOT_FOUND, 0, "unknown publisher id");
  ExpectReply(failed, 0xFFFFFFFFu, qz_zenoh::CONTROL_STATUS_NOT_FOUND, 0, "unknown publisher id");
}

TEST_F(ControlHandlersTest, CreatePublisherRecordsLogsAndReplies) {
  // Two creates on the same topic share one data key and get ids 0 and 1. Each backend create is
  // followed by its log line, and both channels are recorded.
  const ControlResponse first = HandleCreatePublisher(
      CreatePublisherRequest(41, "/chatter", "std_msgs/msg/String"), backend, channels);
  const ControlResponse second = HandleCreatePublisher(
      CreatePublisherRequest(42, "/chatter", "std_msgs/msg/String"), backend, channels);
  ExpectReply(first, 41, qz_zenoh::CONTROL_STATUS_SUCCESS, 0, "");
  ExpectReply(second, 42, qz_zenoh::CONTROL_STATUS_SUCCESS, 1, "");

  const std::string key = kPrefix + "/data/chatter";
  const std::vector<std::string> expected = {
      "create publisher std_msgs/msg/String /chatter " + key,
      "log Created publisher [0] on /chatter (Zenoh: " + key + ")",
      "create publisher std_msgs/msg/String /chatter " + key,
      "log Created publisher [1] on /chatter (Zenoh: " + key + ")",
  };
  EXPECT_EQ(backend.calls, expected);
  EXPECT_EQ(channels.publishers.size(), 2u);
  EXPECT_EQ(channels.publishers.at(1), key);
  EXPECT_TRUE(channels.subscribers.empty());
}

TEST_F(ControlHandlersTest, CreateSubscriberUsesItsOwnTableAndWords) {
  const ControlResponse reply = HandleCreateSubscriber(
      CreateSubscriberRequest(5, "imu", "sensor_msgs/msg/Imu"), backend, channels);
  ExpectReply(reply, 5, qz_zenoh::CONTROL_STATUS_SUCCESS, 0, "");
  // The topic "imu" has no leading '/', so the key is the prefix plus "/dataimu".
  const std::string key = kPrefix + "/dataimu";
  ASSERT_EQ(backend.calls.size(), 2u);
  EXPECT_EQ(backend.calls[1], "log Created subscriber [0] on imu (Zenoh: " + key + ")");
  EXPECT_EQ(channels.subscribers.at(0), key);
  EXPECT_TRUE(channels.publishers.empty());
}

TEST_F(ControlHandlersTest, UnregisteredTypeIsRefusedWithoutTouchingAnything) {
  // Type lookup is an exact match against the fake's set: an empty type, a wrong case, a missing
  // "msg/" part, a trailing blank and an unlisted type are each refused before any backend call.
  for (const std::string type : {"", "std_msgs/msg/string", "std_msgs/String",
                                 "std_msgs/msg/String ", "geometry_msgs/msg/Transform"}) {
    SCOPED_TRACE(type);
    ExpectReply(HandleCreatePublisher(CreatePublisherRequest(9, "/t", type), backend, channels), 9,
                qz_zenoh::CONTROL_STATUS_INVALID_MSG_TYPE, 0, "unsupported type: " + type);
    ExpectReply(HandleCreateSubscriber(CreateSubscriberRequest(10, "/t", type), backend, channels),
                10, qz_zenoh::CONTROL_STATUS_INVALID_MSG_TYPE, 0, "unsupported type: " + type);
  }
  EXPECT_TRUE(backend.calls.empty());
  EXPECT_TRUE(channels.publishers.empty() && channels.subscribers.empty());
  // No id was used: the next good create still gets 0.
  EXPECT_EQ(HandleCreatePublisher(CreatePublisherRequest(1, "/t", "std_msgs/msg/String"), backend,
                                  channels)
                .result_id(),
            0u);
}

TEST_F(ControlHandlersTest, QoSDefaultsAndOverridesFieldByField) {
  struct Case {
    const char* name;
    bool has_qos;
    const char* reliability;
    const char* durability;
    std::uint32_t depth;
    const char* want_reliability;
    const char* want_durability;
    std::int32_t want_depth;
  };
  // A missing QoS and empty fields fall back to reliable, volatile and depth 10, and depth 0 also
  // counts as unset. Texts pass through unchecked, and the uint32 wire depth is converted to
  // int32, so 0x80000000 becomes INT32_MIN and 0xFFFFFFFF becomes -1.
  const Case cases[] = {
      {"no qos", false, "", "", 0, "reliable", "volatile", 10},
      {"empty qos", true, "", "", 0, "reliable", "volatile", 10},
      {"all set", true, "best_effort", "transient_local", 3, "best_effort", "transient_local", 3},
      {"only depth", true, "", "", 1, "reliable", "volatile", 1},
      {"texts kept untested", true, "RELIABLE", "whatever", 0, "RELIABLE", "whatever", 10},
      {"depth above int32 turns negative", true, "", "", 0x80000000u, "reliable", "volatile",
       INT32_MIN},
      {"largest wire depth", true, "", "", 0xFFFFFFFFu, "reliable", "volatile", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = CreatePublisherRequest(1, "/q", "std_msgs/msg/String");
    if (c.has_qos) {
      auto* qos = request.mutable_qos();
      qos->set_reliability(c.reliability);
      qos->set_durability(c.durability);
      qos->set_depth(c.depth);
    }
    // Only the QoS handed to the backend by this create is checked, through last_qos.
    ASSERT_EQ(HandleCreatePublisher(request, backend, channels).status(),
              qz_zenoh::CONTROL_STATUS_SUCCESS);
    EXPECT_EQ(backend.last_qos.reliability, c.want_reliability);
    EXPECT_EQ(backend.last_qos.durability, c.want_durability);
    EXPECT_EQ(backend.last_qos.depth, c.want_depth);
  }
}

TEST_F(ControlHandlersTest, FailedCreatePublisherRepliesTheErrorAndRecordsNothing) {
  // Each create on the fake throws this text, and the reply must carry it verbatim with
  // INTERNAL_ERROR and result id 0.
  backend.create_failure = "Invalid topic name: topic name must not contain repeated '/'";
  ExpectReply(HandleCreatePublisher(CreatePublisherRequest(3, "a//b", "std_msgs/msg/String"),
                                    backend, channels),
              3, qz_zenoh::CONTROL_STATUS_INTERNAL_ERROR, 0, backend.create_failure);
  EXPECT_TRUE(channels.publishers.empty());
  ASSERT_EQ(backend.calls.size(), 1u);  // the factory call only: no log line, no undo

  // The failed create used its id; the next one gets the following id.
  backend.create_failure.clear();
  // The fake takes its id before throwing, so the failed create used id 0 and this one gets 1.
  EXPECT_EQ(HandleCreatePublisher(CreatePublisherRequest(4, "/ok", "std_msgs/msg/String"), backend,
                                  channels)
                .result_id(),
            1u);
}

TEST_F(ControlHandlersTest, FailedCreateSubscriberLeavesTheLiveChannelOnItsKeyAlone) {
  ASSERT_EQ(HandleCreateSubscriber(CreateSubscriberRequest(1, "/imu", "sensor_msgs/msg/Imu"),
                                   backend, channels)
                .status(),
            qz_zenoh::CONTROL_STATUS_SUCCESS);
  backend.calls.clear();
  // The second create on the same key fails. The handler makes no remove call, so the first
  // channel and its record stay as they were.
  backend.create_failure = "Failed to declare Publisher(Error code: -1 )";
  ExpectReply(HandleCreateSubscriber(CreateSubscriberRequest(2, "/imu", "sensor_msgs/msg/Imu"),
                                     backend, channels),
              2, qz_zenoh::CONTROL_STATUS_INTERNAL_ERROR, 0, backend.create_failure);
  const std::string key = kPrefix + "/data/imu";
  // Only the factory call: the handler releases nothing of the shared key.
  const std::vector<std::string> expected = {
      "create subscriber sensor_msgs/msg/Imu /imu " + key,
  };
  EXPECT_EQ(backend.calls, expected);
  // The live channel on the same key stays recorded.
  ASSERT_EQ(channels.subscribers.size(), 1u);
  EXPECT_EQ(channels.subscribers.at(0), key);
}

TEST_F(ControlHandlersTest, RemoveReleasesOnceThenAnswersNotFound) {
  // Two publishers on one topic share a key, so removing one must call the backend once and leave
  // the other recorded.
  HandleCreatePublisher(CreatePublisherRequest(1, "/a", "std_msgs/msg/String"), backend, channels);
  HandleCreatePublisher(CreatePublisherRequest(2, "/a", "std_msgs/msg/String"), backend, channels);
  backend.calls.clear();

  ExpectReply(HandleRemovePublisher(RemovePublisherRequest(77, 0), backend, channels), 77,
              qz_zenoh::CONTROL_STATUS_SUCCESS, 0, "");
  // The same id a second time is no longer in the registry, so the reply is NOT_FOUND and no
  // backend call is made.
  ExpectReply(HandleRemovePublisher(RemovePublisherRequest(78, 0), backend, channels), 78,
              qz_zenoh::CONTROL_STATUS_NOT_FOUND, 0, "unknown publisher id");
  const std::vector<std::string> expected = {"remove publisher 0 " + kPrefix + "/data/a"};
  EXPECT_EQ(backend.calls, expected);
  // The other channel on the same key is untouched.
  ASSERT_EQ(channels.publishers.size(), 1u);
  EXPECT_EQ(channels.publishers.count(1), 1u);
}

TEST_F(ControlHandlersTest, IdsOfOneDirectionMeanNothingToTheOther) {
  HandleCreatePublisher(CreatePublisherRequest(1, "/a", "std_msgs/msg/String"), backend, channels);
  HandleCreateSubscriber(CreateSubscriberRequest(2, "/b", "std_msgs/msg/String"), backend,
                         channels);
  backend.calls.clear();

  struct Case {
    const char* name;
    std::uint32_t id;
    bool subscriber_side;
    const char* error;
  };
  // Each direction counts its own ids, so publisher 0 and subscriber 0 both exist while id 1
  // exists in neither. The wire id 0xFFFFFFFF, converted to int32, reads as -1 and matches no
  // entry.
  const Case cases[] = {
      {"subscriber id 1 was never made", 1, true, "unknown subscriber id"},
      {"publisher id 1 was never made", 1, false, "unknown publisher id"},
      {"largest wire id reads as -1", 0xFFFFFFFFu, false, "unknown publisher id"},
      {"largest wire id on the subscriber side", 0xFFFFFFFFu, true, "unknown subscriber id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlResponse reply =
        c.subscriber_side
            ? HandleRemoveSubscriber(RemoveSubscriberRequest(5, c.id), backend, channels)
            : HandleRemovePublisher(RemovePublisherRequest(5, c.id), backend, channels);
    ExpectReply(reply, 5, qz_zenoh::CONTROL_STATUS_NOT_FOUND, 0, c.error);
  }
  EXPECT_TRUE(backend.calls.empty());

  // Removing subscriber 0 touches only the subscriber table; publisher 0, with the same number,
  // stays.
  ExpectReply(HandleRemoveSubscriber(RemoveSubscriberRequest(6, 0), backend, channels), 6,
              qz_zenoh::CONTROL_STATUS_SUCCESS, 0, "");
  const std::vector<std::string> expected = {"remove subscriber 0 " + kPrefix + "/data/b"};
  EXPECT_EQ(backend.calls, expected);
  EXPECT_EQ(channels.publishers.size(), 1u);  // publisher 0 is still there
}

}  // namespace
