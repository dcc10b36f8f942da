// The publisher and subscriber endpoints: decoding, dispatch to the handler
// slots, replies and error replies. Both endpoints run the same table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "SessionFixture.hpp"

using ::testing::HasSubstr;
using namespace session_test;

namespace {

// One helper serves both parameter values: the subscriber endpoint decodes these same bytes. QoS
// is fixed at reliable/5, which the expected handler records spell out.
std::string CreateBytes(std::uint32_t request_id, const std::string& topic,
                        const std::string& msg_type) {
  // Both create messages share one wire layout.
  qz_zenoh::ControlCreatePublisher request;
  request.set_request_id(request_id);
  request.set_topic_name(topic);
  request.set_msg_type(msg_type);
  request.mutable_qos()->set_reliability("reliable");
  request.mutable_qos()->set_depth(5);
  std::string bytes;
  request.SerializeToString(&bytes);
  return bytes;
}

// Only the request id and the id to remove are set; the tests send these bytes to both endpoints,
// where they decode as a publisher or a subscriber removal.
std::string RemoveBytes(std::uint32_t request_id, std::uint32_t id) {
  qz_zenoh::ControlRemovePublisher request;
  request.set_request_id(request_id);
  request.set_publisher_id(id);
  std::string bytes;
  request.SerializeToString(&bytes);
  return bytes;
}

// The tests compare serialized bytes, so the fields set here must equal those the handler's reply
// carries back through the session.
qz_zenoh::ControlResponse Response(std::uint32_t request_id, std::uint32_t result_id) {
  qz_zenoh::ControlResponse response;
  response.set_request_id(request_id);
  response.set_status(qz_zenoh::CONTROL_STATUS_SUCCESS);
  response.set_result_id(result_id);
  return response;
}

std::string Serialized(const qz_zenoh::ControlResponse& response) {
  std::string bytes;
  response.SerializeToString(&bytes);
  return bytes;
}

// Records every handler call as one line; a topic or id of "throw" / 666 raises.
class ChannelEndpoints : public RunningSession, public ::testing::WithParamInterface<std::string> {
 protected:
  // Runs before Start through the fixture. The lambdas copy the shared_ptr to the inbox, so each
  // record outlives nothing but the inbox itself; create is a generic lambda so one body takes
  // both create message types.
  void InstallHandlers() override {
    auto calls = calls_;
    auto create = [calls](const std::string& kind, auto& request) {
      // Throwing before the push leaves no record, which the refusal test relies on when it checks
      // that the call count did not grow.
      if (request.topic_name() == "throw") throw std::runtime_error("handler failed: boom");
      calls->push(kind + " create " + std::to_string(request.request_id()) + " " +
                  request.topic_name() + " " + request.msg_type() + " " +
                  request.qos().reliability() + "/" + std::to_string(request.qos().depth()));
      // Every create answers with result id 101; the expected responses in the dispatch table use
      // the same number.
      return Response(request.request_id(), 101);
    };
    auto remove = [calls](const std::string& kind, std::uint32_t request_id, std::uint32_t id) {
      if (id == 666) throw std::invalid_argument("no such id");
      calls->push(kind + " remove " + std::to_string(request_id) + " " + std::to_string(id));
      return Response(request_id, id);
    };
    session_->SetCreatePublisherHandler(
        [create](const qz_zenoh::ControlCreatePublisher& r) { return create("publisher", r); });
    session_->SetCreateSubscriberHandler(
        [create](const qz_zenoh::ControlCreateSubscriber& r) { return create("subscriber", r); });
    session_->SetRemovePublisherHandler([remove](const qz_zenoh::ControlRemovePublisher& r) {
      return remove("publisher", r.request_id(), r.publisher_id());
    });
    session_->SetRemoveSubscriberHandler([remove](const qz_zenoh::ControlRemoveSubscriber& r) {
      return remove("subscriber", r.request_id(), r.subscriber_id());
    });
  }

  // GetParam() is "publisher" or "subscriber", giving control/publisher or control/subscriber
  // under the session's key prefix.
  std::string Endpoint() const { return Key("/control/" + GetParam()); }

  std::shared_ptr<Inbox<std::string>> calls_ = std::make_shared<Inbox<std::string>>();
};

struct DispatchCase {
  const char* what;
  std::string payload;
  std::string call;  // the handler call it makes, "<kind>" replaced by the endpoint
  qz_zenoh::ControlResponse response;
};

// Each case must produce exactly one OK reply on the concrete endpoint key and exactly one new
// handler record, so a payload dispatched twice, to the wrong handler or not at all fails. The
// table shows the decoding rule: bytes that parse as a create with create-only content go to the
// create handler; anything else, the empty payload included, goes to the remove handler with
// absent fields read as 0.
TEST_P(ChannelEndpoints, DecodesAndDispatchesToTheHandler) {
  const std::string kind = GetParam();
  const std::vector<DispatchCase> cases = {
      {"create", CreateBytes(7, "/chatter", "std_msgs/msg/String"),
       kind + " create 7 /chatter std_msgs/msg/String reliable/5", Response(7, 101)},
      {"type is the handler's affair", CreateBytes(8, "/t", "no/such/Type"),
       kind + " create 8 /t no/such/Type reliable/5", Response(8, 101)},
      {"remove", RemoveBytes(9, 42), kind + " remove 9 42", Response(9, 42)},
      {"empty payload: remove of id 0", std::string(), kind + " remove 0 0", Response(0, 0)},
      // A create's own content keeps an empty-topic create a create: the
      // handler refuses the topic, and no channel 0 is removed.
      {"create with empty topic", CreateBytes(11, "", "std_msgs/msg/String"),
       kind + " create 11  std_msgs/msg/String reliable/5", Response(11, 101)},
      {"empty topic, message type only", std::string("\x08\x0b\x1a\x01T", 5),
       kind + " create 11  T /0", Response(11, 101)},
      {"empty topic, empty QoS only", std::string("\x08\x0b\x22\x00", 4), kind + " create 11   /0",
       Response(11, 101)},
      {"request id only: remove of id 0", std::string("\x08\x0b", 2), kind + " remove 11 0",
       Response(11, 0)},
      // Field 3 holding 0xFF: no valid create, an unknown record to the remove.
      {"garbled create without topic: remove of id 0", std::string("\x08\x0b\x1a\x01\xff", 5),
       kind + " remove 11 0", Response(11, 0)},
      // Request 5, id 7, then an unknown field 3 holding 0xFF: not a create (its
      // field 3 is a string), still a well-formed remove.
      {"remove with an unknown field", std::string("\x08\x05\x10\x07\x1a\x01\xff", 7),
       kind + " remove 5 7", Response(5, 7)},
  };
  for (const auto& c : cases) {
    // Counting from the current size lets the cases share one inbox without clearing it between
    // them.
    const std::size_t before = calls_->size();
    const auto replies = peer_->Get(Endpoint(), c.payload);
    ASSERT_EQ(replies.size(), 1U) << c.what;
    EXPECT_TRUE(replies[0].ok) << c.what;
    EXPECT_EQ(replies[0].key, Endpoint()) << c.what;
    EXPECT_EQ(replies[0].bytes, Serialized(c.response)) << c.what;
    const auto calls = calls_->items();
    ASSERT_EQ(calls.size(), before + 1) << c.what;
    EXPECT_EQ(calls.back(), c.call) << c.what;
  }
}

struct RefusalCase {
  const char* what;
  std::optional<std::string> payload;
  std::string error_reply;
  bool line;  // a failure line on standard error
};

// Each refusal must yield one error reply whose payload is the error text, no handler record, and
// on standard error either the session's failure line or, for a missing payload, nothing at all.
TEST_P(ChannelEndpoints, FailuresBecomeErrorRepliesAndReachNoHandler) {
  const std::string kind = GetParam();
  // Field 1 = 3, then field 2 (topic_name) holding the lone byte 0xFF.
  const std::string bad_utf8_create("\x08\x03\x12\x01\xff", 5);
  const std::vector<RefusalCase> cases = {
      {"no payload", std::nullopt, "missing payload", false},
      {"ill-formed UTF-8 in the topic", bad_utf8_create, "malformed request", true},
      {"not protobuf at all", std::string("\xff\xff\xff\xff", 4), "malformed request", true},
      {"truncated create", CreateBytes(5, "/chatter", "std_msgs/msg/String").substr(0, 6),
       "malformed request", true},
      {"create handler raises", CreateBytes(12, "throw", "x"), "handler failed: boom", true},
      {"remove handler raises", RemoveBytes(13, 666), "no such id", true},
  };
  for (const auto& c : cases) {
    const std::size_t before = calls_->size();
    ::testing::internal::CaptureStderr();
    const auto replies = peer_->Get(Endpoint(), c.payload);
    // Capture ends once Get has returned, so the failure line is only seen if the session writes
    // it before the query is final.
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(replies.size(), 1U) << c.what;
    EXPECT_FALSE(replies[0].ok) << c.what;
    EXPECT_EQ(replies[0].bytes, c.error_reply) << c.what;
    EXPECT_EQ(calls_->size(), before) << c.what;
    const std::string line =
        "[ZenohSession] control/" + kind + " queryable error: " + c.error_reply + "\n";
    if (c.line) {
      EXPECT_THAT(err, HasSubstr(line)) << c.what;
    } else {
      EXPECT_EQ(err, "") << c.what;
    }
  }
}

// The wildcard chunk stands where control normally is; only the matching endpoint may answer, and
// its reply must carry the endpoint's own key rather than the query's.
TEST_P(ChannelEndpoints, AQueryMatchingByWildcardIsAnsweredOnTheEndpointKey) {
  const auto replies = peer_->Get(Key("/*/" + GetParam()), RemoveBytes(21, 3));
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0].key, Endpoint());
  EXPECT_EQ(replies[0].bytes, Serialized(Response(21, 3)));
}

// Runs every ChannelEndpoints test once per endpoint; the parameter supplies both the key suffix
// and the kind word in expected records.
INSTANTIATE_TEST_SUITE_P(BothEndpoints, ChannelEndpoints,
                         ::testing::Values("publisher", "subscriber"));

// No InstallHandlers override, so all four handler slots stay empty when Start runs.
class EndpointsWithoutHandlers : public RunningSession,
                                 public ::testing::WithParamInterface<std::string> {};

// With an empty slot the reply is still an OK reply, not an error reply: its payload is an
// internal-error ControlResponse that keeps the decoded request id, 0 for the empty payload.
TEST_P(EndpointsWithoutHandlers, AnswerNoHandlerWithTheRequestId) {
  const std::string endpoint = Key("/control/" + GetParam());
  for (const auto& [payload, request_id] : std::vector<std::pair<std::string, std::uint32_t>>{
           {CreateBytes(31, "/chatter", "std_msgs/msg/String"), 31},
           {RemoveBytes(32, 4), 32},
           {std::string(), 0}}) {
    const auto replies = peer_->Get(endpoint, payload);
    ASSERT_EQ(replies.size(), 1U);
    EXPECT_TRUE(replies[0].ok);
    EXPECT_EQ(replies[0].bytes,
              Serialized(QzRos2Bridge::MakeErrorResponse(request_id, "no handler")));
  }
}

INSTANTIATE_TEST_SUITE_P(BothEndpoints, EndpointsWithoutHandlers,
                         ::testing::Values("publisher", "subscriber"));

TEST(MakeErrorResponse, FillsEveryField) {
  // The largest uint32 value shows the request id is kept without truncation, while result_id
  // stays 0.
  const auto response = QzRos2Bridge::MakeErrorResponse(4294967295U, "no handler");
  EXPECT_EQ(response.request_id(), 4294967295U);
  EXPECT_EQ(response.status(), qz_zenoh::CONTROL_STATUS_INTERNAL_ERROR);
  EXPECT_EQ(response.result_id(), 0U);
  EXPECT_EQ(response.error_message(), "no handler");
}

}  // namespace
