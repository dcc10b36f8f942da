// Several peers at once: control requests whose handlers declare and release
// shared data keys while samples flow and Publish runs, and Stop while
// requests are still being handled. Run under ThreadSanitizer in CI.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

#include "SessionFixture.hpp"
#include "qz_bounded_log/bounded_log.hpp"

using namespace session_test;
using namespace std::chrono_literals;
using ::testing::AnyOf;
using ::testing::HasSubstr;

namespace {

std::string CreateBytes(const std::string& topic) {
  qz_zenoh::ControlCreatePublisher request;
  request.set_request_id(1);
  request.set_topic_name(topic);
  request.set_msg_type("std_msgs/msg/String");
  std::string bytes;
  request.SerializeToString(&bytes);
  return bytes;
}

std::string RemoveBytes(std::uint32_t id) {
  qz_zenoh::ControlRemovePublisher request;
  request.set_request_id(2);
  request.set_publisher_id(id);
  std::string bytes;
  request.SerializeToString(&bytes);
  return bytes;
}

std::uint32_t ResultId(const std::vector<PeerReply>& replies) {
  qz_zenoh::ControlResponse response;
  if (replies.size() != 1 || !replies[0].ok || !response.ParseFromString(replies[0].bytes))
    return 0;
  return response.result_id();
}

// Handlers shaped like the bridge's: create declares on the topic's data key
// through the session, remove releases by id.
class ConcurrentChannels : public RunningSession {
 protected:
  void InstallHandlers() override {
    session_->SetCreatePublisherHandler([this](const qz_zenoh::ControlCreatePublisher& r) {
      const std::uint32_t id = next_id_.fetch_add(1);
      const std::string key = DataKey(r.topic_name());
      Remember(id, key);
      session_->AddSubscription(
          key, [this](std::string_view) { samples_.fetch_add(1); }, static_cast<std::int32_t>(id));
      return Reply(id);
    });
    session_->SetRemovePublisherHandler([this](const qz_zenoh::ControlRemovePublisher& r) {
      session_->RemoveSubscription(Forget(r.publisher_id()),
                                   static_cast<std::int32_t>(r.publisher_id()));
      return Reply(r.publisher_id());
    });
    session_->SetCreateSubscriberHandler([this](const qz_zenoh::ControlCreateSubscriber& r) {
      const std::uint32_t id = next_id_.fetch_add(1);
      const std::string key = DataKey(r.topic_name());
      Remember(id, key);
      session_->DeclarePublisher(key);
      return Reply(id);
    });
    session_->SetRemoveSubscriberHandler([this](const qz_zenoh::ControlRemoveSubscriber& r) {
      session_->UndeclarePublisher(Forget(r.subscriber_id()));
      return Reply(r.subscriber_id());
    });
  }

  std::string DataKey(const std::string& topic) const {
    return session_->GetKeyPrefix() + "/data" + topic;
  }

  static qz_zenoh::ControlResponse Reply(std::uint32_t id) {
    qz_zenoh::ControlResponse response;
    response.set_result_id(id);
    return response;
  }

  void Remember(std::uint32_t id, const std::string& key) {
    const std::lock_guard<std::mutex> lock(ids_mutex_);
    keys_by_id_[id] = key;
  }
  std::string Forget(std::uint32_t id) {
    const std::lock_guard<std::mutex> lock(ids_mutex_);
    std::string key = keys_by_id_[id];
    keys_by_id_.erase(id);
    return key;
  }

  std::atomic<std::uint32_t> next_id_{1};
  std::atomic<int> samples_{0};
  std::mutex ids_mutex_;
  std::map<std::uint32_t, std::string> keys_by_id_;
};

TEST_F(ConcurrentChannels, CreatesAndRemovesOnSharedKeysWhileDataFlows) {
  const std::vector<std::string> topics = {"/a", "/b", "/c"};
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};

  ::testing::internal::CaptureStderr();  // Publish on a key between channels reports it
  std::thread publisher([&] {
    while (!done.load()) {
      for (const auto& topic : topics) session_->Publish(DataKey(topic), "payload");
    }
  });
  std::thread putter([&] {
    while (!done.load()) {
      for (const auto& topic : topics) peer_->Put(DataKey(topic), std::string("\0x", 2));
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> clients;
  for (int c = 0; c < 3; ++c) {
    clients.emplace_back([&, c] {
      TestPeer peer(port_);
      if (peer.GetUntilAnswered(Key("/control/info")).empty()) {
        failures.fetch_add(1);
        return;
      }
      for (int i = 0; i < 15; ++i) {
        const std::string& topic = topics[static_cast<std::size_t>(i + c) % topics.size()];
        const std::uint32_t pub = ResultId(peer.Get(Key("/control/publisher"), CreateBytes(topic)));
        const std::uint32_t sub =
            ResultId(peer.Get(Key("/control/subscriber"), CreateBytes(topic)));
        if (pub == 0 || sub == 0) failures.fetch_add(1);
        if (ResultId(peer.Get(Key("/control/publisher"), RemoveBytes(pub))) != pub)
          failures.fetch_add(1);
        if (ResultId(peer.Get(Key("/control/subscriber"), RemoveBytes(sub))) != sub)
          failures.fetch_add(1);
      }
    });
  }
  for (auto& client : clients) client.join();
  done.store(true);
  publisher.join();
  putter.join();
  qz_bounded_log::flush_due(qz_bounded_log::Clock::now() + 10s);  // what the churn left to sum up
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(failures.load(), 0);

  // Every use was released: no publisher is left behind on any key. The
  // publisher thread may have used up a key's lines for this second, so its
  // report is the line or, once due, the summary that counts it.
  ::testing::internal::CaptureStderr();
  for (const auto& topic : topics) session_->Publish(DataKey(topic), "late");
  qz_bounded_log::flush_due(qz_bounded_log::Clock::now() + 10s);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3) << written;
  for (const auto& topic : topics) {
    EXPECT_THAT(written,
                AnyOf(HasSubstr("[ZenohSession] Publish: no publisher declared for " +
                                DataKey(topic) + "\n"),
                      HasSubstr("[ZenohSession] 1 more publishes without a declared publisher on " +
                                DataKey(topic) + " in the last 10 s\n")));
  }
}

// A handler still running when Stop begins can finish its data operation:
// Stop undeclares the endpoints without the session lock.
class StopDuringRequests : public RunningSession {
 protected:
  void InstallHandlers() override {
    session_->SetCreatePublisherHandler([this](const qz_zenoh::ControlCreatePublisher& r) {
      entered_.fetch_add(1);
      while (!release_.load()) std::this_thread::yield();
      session_->AddSubscription(
          session_->GetKeyPrefix() + "/data" + r.topic_name(), [](std::string_view) {}, 1);
      session_->DeclarePublisher(session_->GetKeyPrefix() + "/data" + r.topic_name());
      finished_.fetch_add(1);
      return qz_zenoh::ControlResponse();
    });
  }
  std::atomic<int> entered_{0};
  std::atomic<int> finished_{0};
  std::atomic<bool> release_{false};
};

TEST_F(StopDuringRequests, StopWaitsForNoLockHeldByAHandler) {
  std::thread requester(
      [&] { (void)peer_->Get(Key("/control/publisher"), CreateBytes("/in_flight")); });
  ASSERT_TRUE(Eventually([&] { return entered_.load() == 1; }));
  std::thread stopper([&] { session_->Stop(); });
  // Let the handler reach the session lock while Stop is under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release_.store(true);
  stopper.join();
  requester.join();
  EXPECT_EQ(finished_.load(), 1);
}

TEST_F(ConcurrentChannels, RemovingAChannelWhileSamplesArriveReleasesItsCallback) {
  const std::string key = DataKey("/busy");
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> alive = token;
  std::atomic<int> calls{0};
  session_->AddSubscription(
      key, [token, &calls](std::string_view) { calls.fetch_add(1); }, 1);
  token.reset();
  ASSERT_TRUE(peer_->PutUntil(key, "x", [&] { return calls.load() > 0; }));
  std::atomic<bool> done{false};
  std::thread putter([&] {
    while (!done.load()) peer_->Put(key, "y");
  });
  session_->RemoveSubscription(key, 1);
  done.store(true);
  putter.join();
  EXPECT_TRUE(Eventually([&] { return alive.expired(); }));
}

// A PayloadCallback may call back into the session: one that publishes while
// another thread removes its key, and one that publishes while the session
// stops, both finish, and so do the removal and the stop.
TEST_F(RunningSession, CallbackPublishingWhileItsKeyIsRemovedAndTheSessionStops) {
  const std::string out_key = Key("/data/out");
  const std::string keys[2] = {Key("/data/in_removed"), Key("/data/in_stopped")};
  session_->DeclarePublisher(out_key);
  std::atomic<int> entered[2] = {0, 0};
  std::atomic<bool> go[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    session_->AddSubscription(
        keys[i],
        [this, &entered, &go, &out_key, i](std::string_view) {
          entered[i].fetch_add(1);
          while (!go[i].load()) std::this_thread::yield();
          // Still publishing when the other thread takes the session lock.
          for (int n = 0; n < 20; ++n) {
            session_->Publish(out_key, "from a callback");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        },
        i + 1);
  }
  // A deadlock here would hang for good: give up loudly after a generous wait.
  auto within_deadline = [](const std::function<void()>& action) {
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      action();
      finished.store(true);
    });
    if (!Eventually([&] { return finished.load(); }, std::chrono::seconds(20))) {
      ADD_FAILURE() << "deadlock: a callback and the session wait for each other";
      std::_Exit(1);
    }
    worker.join();
  };
  ASSERT_TRUE(peer_->PutUntil(keys[0], "x", [&] { return entered[0].load() > 0; }));
  within_deadline([&] {
    go[0].store(true);
    session_->RemoveSubscription(keys[0], 1);
  });
  ASSERT_TRUE(peer_->PutUntil(keys[1], "x", [&] { return entered[1].load() > 0; }));
  within_deadline([&] {
    go[1].store(true);
    session_->Stop();
  });
}

}  // namespace
