// Query latency of a healthy client while hostile peers work on the same
// listening session, beside the idle figure of the same run: a peer offering
// a tiny batch size, crowds of silent INITs and of idle sockets (kept up:
// whatever the session closes is reopened), and a subscriber that never reads
// while the session streams to it. Every query must be answered.
//   zenoh_attack_bench [queries-per-row]
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "raw_peer.hpp"
#include "test_support.hpp"
#include "zenoh.hxx"

namespace {

using Clock = std::chrono::steady_clock;
using qz_test::RawPeer;
namespace proto = zenoh::proto;

/// One get, waited for; its round trip in microseconds, or a negative value
/// when no reply came within the timeout.
double timed_get(zenoh::Session& client) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  bool got = false;
  zenoh::Session::GetOptions options;
  options.timeout_ms = 2000;
  const auto t0 = Clock::now();
  client.get(
      zenoh::KeyExpr("bench/info"), "", [&](const zenoh::Reply& r) { got = got || r.is_ok(); },
      [&] {
        std::lock_guard lock(m);
        done = true;
        cv.notify_one();
      },
      std::move(options));
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return done; });
  if (!got) return -1;
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

struct Row {
  int sent = 0;
  int answered = 0;
  double p50_us = 0;
  double p99_us = 0;
  int fresh_tried = 0;
  int fresh_served = 0;
  double fresh_p50_ms = 0;
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

Row measure(zenoh::Session& client, int port, int queries) {
  Row row;
  std::vector<double> us;
  for (int i = 0; i < queries; ++i) {
    const double t = timed_get(client);
    ++row.sent;
    if (t >= 0) {
      ++row.answered;
      us.push_back(t);
    }
  }
  row.p50_us = percentile(us, 0.5);
  row.p99_us = percentile(us, 0.99);
  // Newcomers: open a session and get a first reply.
  std::vector<double> ms;
  for (int i = 0; i < 20; ++i) {
    ++row.fresh_tried;
    const auto t0 = Clock::now();
    try {
      auto fresh = zenoh::Session::open(zenoh::Config::from_str(qz_test::connect_config(port)));
      if (timed_get(fresh) >= 0) {
        ++row.fresh_served;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
    } catch (const zenoh::ZException&) {
    }
  }
  row.fresh_p50_ms = percentile(ms, 0.5);
  return row;
}

/// Keeps `count` connections open that send nothing or only an INIT with the
/// given batch size; each one the session closes is opened again.
void crowd(int port, int count, bool send_init, std::uint16_t batch,
           const std::atomic<bool>& stop) {
  auto open_one = [&] {
    auto peer = std::make_unique<RawPeer>(port);
    if (send_init && peer->connected())
      peer->send(RawPeer::init_syn(proto::WhatAmI::Client, batch));
    return peer;
  };
  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int i = 0; i < count && !stop.load(); ++i) peers.push_back(open_one());
  std::vector<pollfd> fds;
  char sink[4096];
  while (!stop.load()) {
    fds.clear();
    for (auto& p : peers) fds.push_back(pollfd{p->fd(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t n = ::recv(fds[i].fd, sink, sizeof sink, MSG_DONTWAIT);
      if (n <= 0) peers[i] = open_one();  // closed by the session: back again
    }
  }
}

/// Completes a handshake, subscribes to the key the session streams on, and
/// never reads; the session streams 16 KiB samples meanwhile.
void stuck_subscriber(int port, zenoh::Session& server, const std::atomic<bool>& stop) {
  RawPeer peer(port);
  if (!peer.handshake()) return;
  proto::Declare decl;
  decl.body =
      proto::DeclareSubscriber{1, proto::WireExpr{0, "bench/stream", proto::Mapping::Receiver}};
  peer.send_frame({decl});
  const std::string payload(16 << 10, 's');
  while (!stop.load()) {
    server.put(zenoh::KeyExpr("bench/stream"), zenoh::Bytes(payload));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void raise_fd_limit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < 4096) {
    lim.rlim_cur = std::min<rlim_t>(4096, lim.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &lim);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int queries = argc > 1 ? std::atoi(argv[1]) : 1000;
  raise_fd_limit();
  const int port = 18547;
  auto server = zenoh::Session::open(zenoh::Config::from_str(qz_test::listen_config(port)));
  auto info = server.declare_queryable(
      zenoh::KeyExpr("bench/info"),
      [](const zenoh::Query& q) { q.reply(zenoh::KeyExpr("bench/info"), zenoh::Bytes("info")); },
      [] {});
  auto client = zenoh::Session::open(zenoh::Config::from_str(qz_test::connect_config(port)));
  for (int i = 0; i < 200; ++i) timed_get(client);  // warm up

  using Attack = std::function<void(const std::atomic<bool>&)>;
  const std::vector<std::pair<const char*, Attack>> attacks = {
      {"idle", nullptr},
      {"INITs offering batch size 10", [&](const auto& stop) { crowd(port, 1, true, 10, stop); }},
      {"100 silent INITs", [&](const auto& stop) { crowd(port, 100, true, 2048, stop); }},
      {"500 idle sockets", [&](const auto& stop) { crowd(port, 500, false, 0, stop); }},
      {"subscriber that never reads",
       [&](const auto& stop) { stuck_subscriber(port, server, stop); }},
  };
  std::printf("%-30s | %-17s | %-8s %-8s | %-9s | %-13s %-10s\n", "attack", "answered/sent",
              "p50 us", "p99 us", "p50/idle", "fresh served", "fresh p50");
  double idle_p50 = 0;
  bool failed = false;
  for (const auto& [name, attack] : attacks) {
    std::atomic<bool> stop{false};
    std::thread attacker;
    if (attack) {
      attacker = std::thread([&, a = attack] { a(stop); });
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it take hold
    }
    const Row row = measure(client, port, queries);
    stop.store(true);
    if (attacker.joinable()) attacker.join();
    if (!attack) idle_p50 = row.p50_us;
    const double ratio = idle_p50 > 0 ? row.p50_us / idle_p50 : 0;
    std::printf("%-30s | %7d/%-9d | %-8.1f %-8.1f | %-9.2f | %5d/%-7d %-7.1f ms\n", name,
                row.answered, row.sent, row.p50_us, row.p99_us, ratio, row.fresh_served,
                row.fresh_tried, row.fresh_p50_ms);
    failed = failed || row.answered != row.sent || row.fresh_served != row.fresh_tried;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(300));  // let the session drop what is left
  }
  if (failed) std::printf("FAILED: a query or a newcomer went unanswered\n");
  return failed ? 1 : 0;
}
