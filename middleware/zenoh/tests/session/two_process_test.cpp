// Sessions in two processes: the other one is qz_zenoh_test_peer. Both
// topologies (it listens / we listen), queries and a pub/sub round trip, and
// a queryable process killed in the middle of a query.
#include <gtest/gtest.h>

#include <atomic>

#include "qz_test_support/child_process.hpp"
#include "test_support.hpp"

using namespace qz_test;

namespace {

int next_port() {
  static int port = 17947;
  return port++;
}

/// The helper process: qz_zenoh_test_peer <mode> <port>.
class PeerProcess {
 public:
  PeerProcess(const std::string& mode, int port) : child_(QZ_ZENOH_TEST_PEER, {mode, std::to_string(port)}) {}
  /// Waits for the helper's "ready" line.
  bool ready() { return child_.wait_stdout("ready\n"); }
  bool exited() { return child_.exited(); }

 private:
  qz_test_support::ChildProcess child_;
};

void expect_served(zenoh::Session& s) {
  // Query with payload.
  Inbox<std::string> replies;
  std::atomic<bool> done{false};
  ASSERT_TRUE(retry_until(
      [&] {
        done = false;
        zenoh::Session::GetOptions o;
        o.payload = zenoh::Bytes("abc");
        s.get(
            zenoh::KeyExpr("proc/echo"), "",
            [&](const zenoh::Reply& r) {
              if (r.is_ok()) replies.push(r.get_ok().get_payload().as_string());
            },
            [&] { done = true; }, std::move(o));
        eventually([&] { return done.load(); });
      },
      [&] { return replies.size() > 0; }));
  EXPECT_EQ(replies.items().front(), "echo:abc");
  // Put there, get it back through the other process's subscriber and put.
  Inbox<std::string> back;
  auto sub = s.declare_subscriber(
      zenoh::KeyExpr("proc/out/**"),
      [&](const zenoh::Sample& smp) {
        back.push(std::string(smp.get_keyexpr().as_string_view()) + "=" + smp.get_payload().as_string());
      },
      [] {});
  ASSERT_TRUE(
      retry_until([&] { s.put(zenoh::KeyExpr("proc/in/x"), zenoh::Bytes("42")); }, [&] { return back.size() > 0; }));
  EXPECT_EQ(back.items().front(), "proc/out/x=42");
}

TEST(TwoProcesses, ClientToListeningPeerProcess) {
  const int port = next_port();
  PeerProcess peer("serve", port);
  ASSERT_TRUE(peer.ready());
  auto s = open_session(connect_config(port, "client"));
  expect_served(s);
}

TEST(TwoProcesses, PeerToListeningPeerProcess) {
  const int port = next_port();
  PeerProcess peer("serve", port);
  ASSERT_TRUE(peer.ready());
  auto s = open_session(connect_config(port, "peer"));
  expect_served(s);
}

TEST(TwoProcesses, ClientProcessToOurListener) {
  const int port = next_port();
  auto s = open_session(listen_config(port, "peer"));
  PeerProcess peer("client-serve", port);
  ASSERT_TRUE(peer.ready());
  expect_served(s);
}

TEST(TwoProcesses, QueryableProcessKilledMidQuery) {
  const int port = next_port();
  auto s = open_session(listen_config(port, "peer"));
  PeerProcess peer("crash-on-query", port);
  ASSERT_TRUE(peer.ready());
  std::atomic<int> drops{0};
  // Retry until the helper's queryable is known here and the query kills it.
  ASSERT_TRUE(retry_until(
      [&] {
        zenoh::Session::GetOptions o;
        o.timeout_ms = 60'000;
        s.get(
            zenoh::KeyExpr("proc/crash"), "", [](const zenoh::Reply&) {}, [&] { drops++; }, std::move(o));
      },
      [&] { return peer.exited(); }));
  // Every get ended well before its 60 s timeout: the dead link ended them.
  EXPECT_TRUE(eventually([&] { return drops.load() >= 1; }));
  // And the session still serves others.
  auto q = s.declare_queryable(
      zenoh::KeyExpr("after/crash"),
      [](const zenoh::Query& q) { q.reply(zenoh::KeyExpr("after/crash"), zenoh::Bytes("ok")); }, [] {});
  std::atomic<int> ok{0};
  s.get(
      zenoh::KeyExpr("after/crash"), "", [&](const zenoh::Reply& r) { ok += r.is_ok(); }, [] {});
  EXPECT_EQ(ok.load(), 1);
}

}  // namespace
