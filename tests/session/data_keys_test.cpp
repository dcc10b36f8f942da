// Data keys: sample delivery, keys shared by several channels, counted
// publisher uses, Publish failures and declarations queued before Start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SessionFixture.hpp"

using QzRos2Bridge::PayloadCallback;
using QzRos2Bridge::ZenohSession;
using ::testing::Each;
using ::testing::HasSubstr;
using namespace session_test;

namespace {

using Received = std::shared_ptr<Inbox<std::string>>;

Received NewInbox() { return std::make_shared<Inbox<std::string>>(); }

// The bytes are copied into a std::string, so the inbox owns them after the callback returns.
PayloadCallback Recorder(const Received& inbox) {
  return [inbox](std::string_view bytes) { inbox->push(std::string(bytes)); };
}

// Publishes until the peer has received something: its subscriber's
// declaration reaches the session asynchronously.
bool PublishUntilReceived(ZenohSession& session, const std::string& key, const std::string& bytes,
                          const Received& at_peer) {
  // Stops as soon as anything arrived; 400 tries of up to 25 ms each bound the wait to about ten
  // seconds.
  for (int attempt = 0; attempt < 400 && at_peer->size() == 0; ++attempt) {
    session.Publish(key, bytes);
    Eventually([&] { return at_peer->size() > 0; }, std::chrono::milliseconds(25));
  }
  return at_peer->size() > 0;
}

class DataKeys : public RunningSession {};

TEST_F(DataKeys, CallbackSeesExactlyTheSampleBytes) {
  const std::string key = Key("/data/bytes");
  auto received = NewInbox();
  session_->AddSubscription(key, Recorder(received), 0);
  // Embedded zero bytes show the payload's full length is delivered, not a C-string prefix.
  const std::string with_zeros("\0a\0b\0", 5);
  ASSERT_TRUE(peer_->PutUntil(key, with_zeros, [&] { return received->size() > 0; }));
  // PutUntil may put several times before the first sample arrives, so every received item must
  // equal the bytes, not just one.
  EXPECT_THAT(received->items(), Each(with_zeros));

  const std::size_t before = received->size();
  peer_->Put(key, "");
  ASSERT_TRUE(Eventually([&] { return received->size() > before; }));
  EXPECT_EQ(received->items().back(), "");
}

// Channels 10, 11 and 12 share one key, and only the oldest live one receives samples.
// second_token is held only by channel 11's callback, so second_alive expiring proves the session
// has dropped that callback.
TEST_F(DataKeys, SharedKeyFeedsTheOldestLiveChannelOnly) {
  const std::string key = Key("/data/shared");
  auto first = NewInbox();
  auto second = NewInbox();
  auto third = NewInbox();
  auto second_token = std::make_shared<int>(0);
  const std::weak_ptr<int> second_alive = second_token;
  session_->AddSubscription(key, Recorder(first), 10);
  session_->AddSubscription(
      key, [second, second_token](std::string_view b) { second->push(std::string(b)); }, 11);
  // Drops the test's own reference, leaving the callback as the token's last owner.
  second_token.reset();
  session_->AddSubscription(key, Recorder(third), 12);

  ASSERT_TRUE(peer_->PutUntil(key, "s1", [&] { return first->size() > 0; }));
  session_->RemoveSubscription(key, 99);  // not a channel of the key: nothing changes
  const std::size_t seen = first->size();
  // A new sample after the bogus removal shows channel 10 still receives.
  ASSERT_TRUE(peer_->PutUntil(key, "s2", [&] { return first->size() > seen; }));
  EXPECT_EQ(second->size(), 0U);
  EXPECT_EQ(third->size(), 0U);

  // The oldest goes: the next oldest takes over, not the newest.
  session_->RemoveSubscription(key, 10);
  ASSERT_TRUE(peer_->PutUntil(key, "s3", [&] { return second->size() > 0; }));
  EXPECT_EQ(third->size(), 0U);

  // A middle channel's callback is released at once when it is removed.
  session_->AddSubscription(key, Recorder(first), 13);
  // After 10 went, the order is 11, 12, 13; removing 11 makes 12 the oldest, so third receives s4
  // and the re-added channel 13 does not.
  session_->RemoveSubscription(key, 11);
  EXPECT_TRUE(Eventually([&] { return second_alive.expired(); }));
  ASSERT_TRUE(peer_->PutUntil(key, "s4", [&] { return third->size() > 0; }));

  // After the last channel the key can be subscribed afresh.
  session_->RemoveSubscription(key, 12);
  // With 12 and 13 gone no channel is left on the key, so 14 is the first of a fresh list.
  session_->RemoveSubscription(key, 13);
  auto fresh = NewInbox();
  session_->AddSubscription(key, Recorder(fresh), 14);
  EXPECT_TRUE(peer_->PutUntil(key, "s5", [&] { return fresh->size() > 0; }));
}

// The callback removes its own channel while it runs; a later channel on the same key must still
// receive, showing the removal took full effect.
TEST_F(DataKeys, ACallbackMayRemoveItsOwnSubscription) {
  const std::string key = Key("/data/self_removing");
  auto received = NewInbox();
  ZenohSession* session = session_.get();
  session_->AddSubscription(
      key,
      [received, session, key](std::string_view bytes) {
        received->push(std::string(bytes));
        session->RemoveSubscription(key, 5);
      },
      5);
  ASSERT_TRUE(peer_->PutUntil(key, "once", [&] { return received->size() > 0; }));
  auto later = NewInbox();
  session_->AddSubscription(key, Recorder(later), 6);
  EXPECT_TRUE(peer_->PutUntil(key, "again", [&] { return later->size() > 0; }));
}

// Publisher uses are counted per key: two declares and one undeclare leave one use, so publishing
// still reaches the peer.
TEST_F(DataKeys, PublisherStaysUntilItsLastUseIsReleased) {
  const std::string key = Key("/data/out");
  auto at_peer = NewInbox();
  peer_->Subscribe(key, at_peer);
  session_->DeclarePublisher(key);
  session_->DeclarePublisher(key);
  session_->UndeclarePublisher(key);  // one channel of two goes

  const std::string with_zeros("x\0y", 3);
  ASSERT_TRUE(PublishUntilReceived(*session_, key, with_zeros, at_peer));
  EXPECT_THAT(at_peer->items(), Each(with_zeros));
  const std::size_t before = at_peer->size();
  session_->Publish(key, "");
  ASSERT_TRUE(Eventually([&] { return at_peer->size() > before; }));
  EXPECT_EQ(at_peer->items().back(), "");

  // After the last use each Publish prints one line, while the surplus undeclare prints nothing,
  // hence exactly two lines below.
  session_->UndeclarePublisher(key);  // the last use
  ::testing::internal::CaptureStderr();
  session_->Publish(key, "a");
  session_->Publish(key, "b");
  session_->UndeclarePublisher(key);  // nothing left to release: silent
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[ZenohSession] Publish: no publisher declared for " + key +
                "\n"
                "[ZenohSession] Publish: no publisher declared for " +
                key + "\n");
}

TEST_F(DataKeys, RefusedKeysRaiseAndEnterNothing) {
  // A trailing slash, an empty chunk and a '#' are each refused by the key-expression constructor,
  // which raises ZException. Afterwards nothing was entered: Publish reports no publisher, and
  // remove and undeclare stay silent.
  for (const std::string& key : {Key("/data/trailing/"), Key("/data//empty"), Key("/data/#hash")}) {
    try {
      session_->AddSubscription(
          key, [](std::string_view) {}, 1);
      ADD_FAILURE() << "accepted " << key;
    } catch (const zenoh::ZException& error) {
      EXPECT_EQ(std::string(error.what()),
                "Failed to construct KeyExpr from: " + key + "(Error code: -1 )");
    }
    EXPECT_THROW(session_->DeclarePublisher(key), zenoh::ZException);
    ::testing::internal::CaptureStderr();
    session_->Publish(key, "x");
    session_->RemoveSubscription(key, 1);
    session_->UndeclarePublisher(key);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[ZenohSession] Publish: no publisher declared for " + key + "\n");
  }
}

// Before Start the calls only queue up, so Start declares both subscriptions with channel 1 oldest
// and counts both publisher declares.
TEST(DataKeysBeforeStart, QueuedDeclarationsAreMadeByStartInOrder) {
  const int port = FreePort();
  ZenohSession session;
  session.SetInfo(TestInfo("queued"));
  const std::string in_key = "qz/queued/data/in";
  const std::string out_key = "qz/queued/data/out";
  auto first = NewInbox();
  auto second = NewInbox();
  session.AddSubscription(in_key, Recorder(first), 1);
  session.AddSubscription(in_key, Recorder(second), 2);
  session.DeclarePublisher(out_key);
  session.DeclarePublisher(out_key);
  // Not running: these neither search nor shrink the queues.
  session.RemoveSubscription(in_key, 1);
  session.UndeclarePublisher(out_key);
  ::testing::internal::CaptureStderr();
  session.Publish(out_key, "before start");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ASSERT_TRUE(session.Start(ListenConfig(port)));
  TestPeer peer(port);
  ASSERT_FALSE(peer.GetUntilAnswered("qz/queued/control/info").empty());
  ASSERT_TRUE(peer.PutUntil(in_key, "in", [&] { return first->size() > 0; }));
  // Channel 1 still receives although it was removed before Start, and channel 2 gets nothing
  // while 1 lives.
  EXPECT_EQ(second->size(), 0U);
  session.RemoveSubscription(in_key, 1);
  EXPECT_TRUE(peer.PutUntil(in_key, "in", [&] { return second->size() > 0; }));

  // Both queued publisher requests count: one release leaves the publisher.
  session.UndeclarePublisher(out_key);
  auto at_peer = NewInbox();
  peer.Subscribe(out_key, at_peer);
  EXPECT_TRUE(PublishUntilReceived(session, out_key, "out", at_peer));
}

// A queued key is only checked when Start declares it, so the trailing slash shows up as a failed
// Start with one failure line and an empty key prefix.
TEST(DataKeysBeforeStart, AQueuedKeyThatIsRefusedFailsTheStart) {
  ZenohSession session;
  session.SetInfo(TestInfo("refused"));
  session.AddSubscription(
      "qz/refused/data/", [](std::string_view) {}, 1);
  ::testing::internal::CaptureStderr();
  const bool started = session.Start(ListenConfig(FreePort()));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[ZenohSession] Failed to start: Failed to construct KeyExpr from: "
            "qz/refused/data/(Error code: -1 )\n");
  EXPECT_FALSE(started);
  EXPECT_EQ(session.GetKeyPrefix(), "");
}

}  // namespace
