// Signals whose handlers are installed without SA_RESTART (as the ROS layer's
// are) interrupt blocking socket calls with EINTR; sessions must carry on.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "test_support.hpp"

using namespace qz_test;

namespace {

// The handler does nothing. Installing it still matters: a caught SIGUSR1 interrupts the call a
// thread is blocked in, while the default action for SIGUSR1 would end the process.
void ignore_signal(int) {}

/// Sends SIGUSR1 to every thread of the process, over and over, until stopped.
class SignalStorm {
 public:
  // The handler is installed before the storm thread starts, so no thread ever gets SIGUSR1 under
  // the default action. The old disposition is kept in previous_ so the destructor can put it
  // back.
  SignalStorm() {
    struct sigaction sa {};
    sa.sa_handler = ignore_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR
    sigaction(SIGUSR1, &sa, &previous_);
    thread_ = std::thread([this] {
      while (!stop_.load()) {
        signal_every_thread();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    });
  }
  // The flag is set, then the thread is joined, and only then is the old handler restored. This
  // way no signal from the storm can arrive after the restore.
  ~SignalStorm() {
    stop_ = true;
    thread_.join();
    sigaction(SIGUSR1, &previous_, nullptr);
  }
  SignalStorm(const SignalStorm&) = delete;
  SignalStorm& operator=(const SignalStorm&) = delete;

 private:
  // Each entry in /proc/self/task other than "." and ".." is a thread id, and tgkill aims the
  // signal at that one thread, the storm thread included. Without /proc nothing is sent. A thread
  // that exits between readdir and tgkill just makes that call fail, and the result is ignored.
  static void signal_every_thread() {
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return;
    const pid_t self = getpid();
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      syscall(SYS_tgkill, self, std::stoi(entry->d_name), SIGUSR1);
    }
    closedir(dir);
  }

  std::atomic<bool> stop_{false};
  struct sigaction previous_ {};
  std::thread thread_;
};

// The storm starts before either session opens, so setup is covered too.
TEST(Signals, InterruptedSocketCallsAreRetried) {
  SignalStorm storm;
  const int port = 18147;
  auto server = open_session(listen_config(port, "peer"));
  Inbox<std::string> got;
  auto sub = server.declare_subscriber(
      zenoh::KeyExpr("sig/data"), [&](const zenoh::Sample& s) { got.push(s.get_payload().as_string()); }, [] {});
  auto queryable = server.declare_queryable(
      zenoh::KeyExpr("sig/q"), [](const zenoh::Query& q) { q.reply(zenoh::KeyExpr("sig/q"), zenoh::Bytes("ok")); },
      [] {});
  // Connecting, handshaking, idling, sending and receiving all happen under the storm.
  auto client = open_session(connect_config(port, "client"));
  constexpr int kRounds = 50;
  int replies = 0;
  // Each round waits for its get to finish before the next one starts, and answers counts replies
  // whether they are ok or err. For 50 rounds with one answer each, replies is 50.
  for (int i = 0; i < kRounds; ++i) {
    client.put(zenoh::KeyExpr("sig/data"), zenoh::Bytes(std::to_string(i)));
    Inbox<std::string> answers;
    std::atomic<bool> done{false};
    client.get(
        zenoh::KeyExpr("sig/q"), "", [&](const zenoh::Reply& r) { answers.push(r.is_ok() ? "ok" : "err"); },
        [&] { done = true; });
    ASSERT_TRUE(eventually([&] { return done.load(); })) << "round " << i;
    replies += static_cast<int>(answers.size());
  }
  EXPECT_EQ(replies, kRounds);
  ASSERT_TRUE(eventually([&] { return got.size() == kRounds; })) << got.size();
  // The puts went out as "0" to "49", one after another. The subscriber must see exactly that
  // sequence, with nothing lost, repeated or reordered.
  std::vector<std::string> expected;
  for (int i = 0; i < kRounds; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(got.items(), expected);
}

}  // namespace
