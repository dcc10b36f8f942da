// Sessions in two processes: the other one is qz_zenoh_test_peer. Both
// topologies (it listens / we listen), queries and a pub/sub round trip, and
// a queryable process killed in the middle of a query.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "test_support.hpp"

extern char** environ;

using namespace qz_test;

namespace {

int next_port() {
  static int port = 17947;
  return port++;
}

/// The helper process, with its standard input (closing it ends the helper) and output.
class PeerProcess {
 public:
  PeerProcess(const std::string& mode, int port) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string path = QZ_ZENOH_TEST_PEER;
    std::string port_text = std::to_string(port);
    char* argv[] = {path.data(), const_cast<char*>(mode.c_str()), port_text.data(), nullptr};
    if (posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~PeerProcess() {
    if (stdin_ >= 0) ::close(stdin_);
    if (pid_ > 0 && !reaped_) {
      for (int i = 0; i < 200 && !exited(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      }
    }
    if (stdout_ >= 0) ::close(stdout_);
  }
  /// Reads the helper's "ready" line.
  bool ready() {
    std::string line;
    char c;
    while (::read(stdout_, &c, 1) == 1) {
      if (c == '\n') return line == "ready";
      line.push_back(c);
    }
    return false;
  }
  bool exited() {
    if (reaped_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  bool reaped_ = false;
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
        s.get(zenoh::KeyExpr("proc/echo"), "", [&](const zenoh::Reply& r) {
          if (r.is_ok()) replies.push(r.get_ok().get_payload().as_string());
        }, [&] { done = true; }, std::move(o));
        eventually([&] { return done.load(); });
      },
      [&] { return replies.size() > 0; }));
  EXPECT_EQ(replies.items().front(), "echo:abc");
  // Put there, get it back through the other process's subscriber and put.
  Inbox<std::string> back;
  auto sub = s.declare_subscriber(zenoh::KeyExpr("proc/out/**"), [&](const zenoh::Sample& smp) {
    back.push(std::string(smp.get_keyexpr().as_string_view()) + "=" + smp.get_payload().as_string());
  }, [] {});
  ASSERT_TRUE(retry_until([&] { s.put(zenoh::KeyExpr("proc/in/x"), zenoh::Bytes("42")); },
                          [&] { return back.size() > 0; }));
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
        s.get(zenoh::KeyExpr("proc/crash"), "", [](const zenoh::Reply&) {}, [&] { drops++; }, std::move(o));
      },
      [&] { return peer.exited(); }));
  // Every get ended well before its 60 s timeout: the dead link ended them.
  EXPECT_TRUE(eventually([&] { return drops.load() >= 1; }));
  // And the session still serves others.
  auto q = s.declare_queryable(zenoh::KeyExpr("after/crash"),
                               [](const zenoh::Query& q) { q.reply(zenoh::KeyExpr("after/crash"), zenoh::Bytes("ok")); },
                               [] {});
  std::atomic<int> ok{0};
  s.get(zenoh::KeyExpr("after/crash"), "", [&](const zenoh::Reply& r) { ok += r.is_ok(); }, [] {});
  EXPECT_EQ(ok.load(), 1);
}

}  // namespace
