// Callback lifetimes under threads: undeclaring waits for running callbacks,
// except from inside one; drop callbacks run exactly once, after the last
// call; per-link order is kept while links run concurrently.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "test_support.hpp"

using namespace qz_test;

namespace {

// Each call returns the next port in sequence, 17847 first and then 17848, so every test gets a
// loopback port of its own.
int next_port() {
  static int port = 17847;
  return port++;
}

/// One-shot signal between threads.
class Latch {
 public:
  // The flag is set under the mutex before notifying, so a waiter checking the predicate cannot
  // miss the signal. Once open, the latch stays open and any later wait returns at once.
  void open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  // Returns true if the latch opened within the limit and false on timeout. A zero limit only
  // polls the current state without blocking.
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, limit, [&] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

class Callbacks : public ::testing::Test {
 protected:
  // Every test gets a fresh port with the server listening and the client connected to it. Both
  // sessions are optionals so a test can reset one to close it early.
  void SetUp() override {
    const int port = next_port();
    server_.emplace(open_session(listen_config(port)));
    client_.emplace(open_session(connect_config(port)));
  }
  std::optional<zenoh::Session> server_;
  std::optional<zenoh::Session> client_;
};

TEST_F(Callbacks, UndeclareWaitsForTheRunningCallbackThenDropsOnce) {
  Latch entered, release;
  Inbox<std::string> events;
  std::optional<zenoh::Subscriber<void>> sub;
  // The callback signals entered and then blocks on release, keeping one delivery in progress so
  // the undeclare can be seen waiting on it.
  sub.emplace(server_->declare_subscriber(
      zenoh::KeyExpr("cb/slow"),
      [&](const zenoh::Sample&) {
        events.push("enter");
        entered.open();
        release.wait();
        events.push("leave");
      },
      [&] { events.push("drop"); }));
  // retry_until may run the action many times, but the exchange lets only the first run put. A
  // second sample would start a second blocking call.
  std::atomic<bool> sent_one{false};
  ASSERT_TRUE(retry_until(
      [&] {
        if (!sent_one.exchange(true)) client_->put(zenoh::KeyExpr("cb/slow"), zenoh::Bytes("x"));
      },
      [&] { return entered.wait(std::chrono::milliseconds(0)); }));
  ASSERT_TRUE(entered.wait());

  // The undeclare runs on its own thread because it is expected to block until the running
  // callback returns.
  auto undeclared = std::async(std::launch::async, [&] {
    sub.reset();
    events.push("undeclared");
  });
  // A future still pending after 200 ms shows the undeclare is waiting. Opening release then lets
  // the callback finish and the reset return.
  EXPECT_EQ(undeclared.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
      << "undeclare returned while its callback was running";
  release.open();
  undeclared.get();
  // Leave before drop, and drop before "undeclared", means the drop ran after the last call and
  // before the reset returned.
  EXPECT_EQ(events.items(), (std::vector<std::string>{"enter", "leave", "drop", "undeclared"}));
}

TEST_F(Callbacks, UndeclareFromInsideOwnCallbackDoesNotDeadlock) {
  std::atomic<int> calls{0}, drops{0};
  std::atomic<bool> drop_after_return{false};
  std::atomic<bool> in_callback{false};
  std::optional<zenoh::Subscriber<void>> sub;
  sub.emplace(server_->declare_subscriber(
      zenoh::KeyExpr("cb/self"),
      [&](const zenoh::Sample&) {
        // in_callback brackets the self-undeclare, so the drop callback can tell whether it ran
        // inside this callback or after it returned.
        in_callback = true;
        calls++;
        // Resetting here must not wait for the running callback, which is this one, or it would
        // wait on itself forever.
        sub.reset();  // our own handle, from our own callback
        in_callback = false;
      },
      [&] {
        drops++;
        drop_after_return = !in_callback.load();
      }));
  // Puts are retried until the first delivery has undeclared the subscriber and its drop has run.
  ASSERT_TRUE(retry_until([&] { client_->put(zenoh::KeyExpr("cb/self"), zenoh::Bytes("x")); },
                          [&] { return drops.load() > 0; }));
  // Five more puts and a 100 ms pause give a second call or drop the chance to show up. Either
  // would break the counts below.
  for (int i = 0; i < 5; ++i) client_->put(zenoh::KeyExpr("cb/self"), zenoh::Bytes("x"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(drops.load(), 1);
  EXPECT_TRUE(drop_after_return.load());
}

TEST_F(Callbacks, CloseFromInsideACallbackDoesNotDeadlock) {
  std::atomic<int> drops{0};
  std::atomic<bool> closed{false};
  auto q = server_->declare_queryable(
      zenoh::KeyExpr("cb/close"),
      [&](const zenoh::Query&) {
        // closed is set only after close returns, so the retry loop ends only if closing from
        // inside this callback did not deadlock.
        server_->close();
        closed = true;
      },
      [&] { drops++; });
  auto sub = server_->declare_subscriber(
      zenoh::KeyExpr("cb/other"), [](const zenoh::Sample&) {}, [&] { drops++; });
  ASSERT_TRUE(retry_until(
      [&] {
        client_->get(
            zenoh::KeyExpr("cb/close"), "", [](const zenoh::Reply&) {}, [] {});
      },
      [&] { return closed.load(); }));
  EXPECT_TRUE(server_->is_closed());
  // Closing undeclares both the queryable and the subscriber, one drop each, for a total of 2.
  EXPECT_TRUE(eventually([&] { return drops.load() == 2; }));
}

TEST_F(Callbacks, EntitiesMayOutliveTheirSession) {
  std::atomic<int> drops{0};
  auto sub = server_->declare_subscriber(
      zenoh::KeyExpr("cb/outlive"), [](const zenoh::Sample&) {}, [&] { drops++; });
  auto pub = server_->declare_publisher(zenoh::KeyExpr("cb/outlive"));
  server_.reset();  // closes: the subscriber is undeclared and dropped
  EXPECT_EQ(drops.load(), 1);
  // The throwing overload of put reports the closed session as a ZException. The overload taking
  // an error pointer stores Z_ESESSION_CLOSED instead.
  EXPECT_THROW(pub.put(zenoh::Bytes("x")), zenoh::ZException);
  zenoh::ZResult err = Z_OK;
  pub.put(zenoh::Bytes("x"), {}, &err);
  EXPECT_EQ(err, Z_ESESSION_CLOSED);
  { auto gone = std::move(sub); }
  // Destroying a subscriber whose drop already ran at close must not run it a second time.
  EXPECT_EQ(drops.load(), 1);
}

// Two links publish concurrently to one subscriber: each link's samples come in order.
TEST_F(Callbacks, PerLinkOrderAcrossConcurrentLinks) {
  const int port = next_port();
  auto hub = open_session(listen_config(port));
  std::mutex m;
  std::map<char, std::vector<int>> seen;
  std::atomic<int> total{0};
  auto sub = hub.declare_subscriber(
      zenoh::KeyExpr("order/*"),
      [&](const zenoh::Sample& s) {
        // The payload is a tag followed by a sequence number, for example "a17", which appends 17
        // to seen['a'].
        const auto text = s.get_payload().as_string();
        std::lock_guard lock(m);
        seen[text[0]].push_back(std::stoi(text.substr(1)));
        total++;
      },
      [] {});
  auto a = open_session(connect_config(port));
  auto b = open_session(connect_config(port));
  // Warm up: the client sends everything to the hub, so only the first put may race the link.
  ASSERT_TRUE(retry_until([&] { a.put(zenoh::KeyExpr("order/w"), zenoh::Bytes("w0")); }, [&] { return total > 0; }));
  constexpr int kCount = 2000;
  auto send_all = [&](zenoh::Session& s, char tag) {
    for (int i = 0; i < kCount; ++i) {
      zenoh::Session::PutOptions o;
      // With blocking congestion control a put waits when the link is full instead of dropping, so
      // all 2000 samples of each tag must arrive.
      o.congestion_control = Z_CONGESTION_CONTROL_BLOCK;  // nothing may be dropped here
      s.put(zenoh::KeyExpr(std::string("order/") + tag), zenoh::Bytes(tag + std::to_string(i)), std::move(o));
    }
  };
  std::thread ta(send_all, std::ref(a), 'a');
  std::thread tb(send_all, std::ref(b), 'b');
  ta.join();
  tb.join();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(m);
    return seen['a'].size() == kCount && seen['b'].size() == kCount;
  }));
  std::lock_guard lock(m);
  // Each tag's list must read exactly 0 to 1999 in order. How the two tags interleave does not
  // matter.
  for (char tag : {'a', 'b'})
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(seen[tag][i], i) << tag;
}

// Declaring and undeclaring while samples stream in: every drop runs once.
TEST_F(Callbacks, ChurnUnderTrafficDropsEachOnce) {
  std::atomic<bool> stop{false};
  // The flood keeps client puts streaming while subscriptions are declared and undeclared below.
  std::thread flood([&] {
    while (!stop.load()) client_->put(zenoh::KeyExpr("churn/k"), zenoh::Bytes("x"));
  });
  constexpr int kRounds = 200;
  std::atomic<int> drops{0};
  std::atomic<int> calls{0};
  for (int i = 0; i < kRounds; ++i) {
    // Each subscriber is destroyed at the end of its round. The pause on every 20th round, 10 of
    // the 200, gives some subscriptions time to receive samples.
    auto sub = server_->declare_subscriber(
        zenoh::KeyExpr("churn/**"), [&](const zenoh::Sample&) { calls++; }, [&] { drops++; });
    if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stop = true;
  flood.join();
  EXPECT_EQ(drops.load(), kRounds);
}

}  // namespace

namespace {

// Many clients at once, each opening, querying and closing on its own thread.
TEST(ManyLinks, SixteenClientsServedConcurrently) {
  const int port = next_port();
  auto hub = open_session(listen_config(port));
  std::atomic<int> in_callback{0}, max_in_callback{0};
  auto q = hub.declare_queryable(
      zenoh::KeyExpr("many/q"),
      [&](const zenoh::Query& query) {
        // ++in_callback gives the number of queries inside this callback right now. The loop
        // raises max_in_callback to it if larger, and a failed compare_exchange_weak reloads seen
        // before retrying.
        const int now = ++in_callback;
        int seen = max_in_callback.load();
        while (now > seen && !max_in_callback.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // overlap with other links' queries
        // Echoing the query's own payload lets each client check that the reply it got is its own.
        query.reply(zenoh::KeyExpr("many/q"), zenoh::Bytes(query.get_payload()->get().as_string()));
        --in_callback;
      },
      [] {});
  constexpr int kClients = 16;
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    // Each thread opens its own session and makes up to 50 attempts, waiting for the reply's
    // completion before judging each one.
    clients.emplace_back([&, i] {
      auto c = open_session(connect_config(port));
      std::atomic<bool> ok{false}, done{false};
      for (int attempt = 0; attempt < 50 && !ok; ++attempt) {
        done = false;
        zenoh::Session::GetOptions o;
        o.payload = zenoh::Bytes(std::to_string(i));
        c.get(
            zenoh::KeyExpr("many/q"), "",
            [&](const zenoh::Reply& r) { ok = r.is_ok() && r.get_ok().get_payload().as_string() == std::to_string(i); },
            [&] { done = true; }, std::move(o));
        // The result of eventually is ignored. A timed-out attempt simply falls through to the
        // next one.
        eventually([&] { return done.load(); });
      }
      if (ok) answered++;
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(answered.load(), kClients);
  // A maximum above 1 shows that queries from different links were inside the callback at the same
  // time.
  EXPECT_GT(max_in_callback.load(), 1) << "queries of different links never ran at the same time";
}

}  // namespace

namespace {

// A callback that throws on one of the layer's threads is reported, not fatal.
TEST(CallbackFailures, ThrowingSubscriberKeepsTheLinkAndTheProcess) {
  const int port = next_port();
  auto hub = open_session(listen_config(port));
  std::atomic<int> calls{0};
  auto sub = hub.declare_subscriber(
      zenoh::KeyExpr("throw/k"),
      [&](const zenoh::Sample&) {
        calls++;
        // The exception escapes onto the layer's thread. The test passes only if the process
        // survives and a later put still reaches the callback.
        throw std::runtime_error("boom");
      },
      [] {});
  auto c = open_session(connect_config(port));
  ASSERT_TRUE(retry_until([&] { c.put(zenoh::KeyExpr("throw/k"), zenoh::Bytes("x")); }, [&] { return calls > 0; }));
  const int before = calls.load();
  c.put(zenoh::KeyExpr("throw/k"), zenoh::Bytes("again"));
  EXPECT_TRUE(eventually([&] { return calls.load() > before; }));
}

}  // namespace
