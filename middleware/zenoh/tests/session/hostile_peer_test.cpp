// Hostile or broken peers held on a listening session while a healthy client
// of the layer connects, queries and subscribes: whatever they do costs only
// their own links, never the healthy client's service.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "raw_peer.hpp"
#include "session/session_core.hpp"
#include "test_support.hpp"
#include "transport/handshake.hpp"

using namespace qz_test;

namespace {

// Generous: a healthy client is served in milliseconds; this only tells a stall.
constexpr auto kServed = std::chrono::seconds(3);

// A key whose declaration needs several batches of the smallest size.
const std::string kLongKey = "health/" + std::string(150, 'x');

int next_port() {
  static int port = 18447;
  return port++;
}

/// What an attack leaves connected to the server while the healthy client
/// works, and the threads that keep it going until the end of the test.
struct Held {
  std::vector<std::unique_ptr<RawPeer>> peers;
  std::vector<std::jthread> threads;
};

/// Raises the soft limit on open files as far as the test needs, if it can.
bool enough_fds(rlim_t needed) {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  if (lim.rlim_cur >= needed) return true;
  lim.rlim_cur = std::min(needed, lim.rlim_max);
  return ::setrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur >= needed;
}

/// `count` connections that complete TCP and then send nothing, or only an
/// INIT: each would hold a handshake slot for as long as it is let.
void crowd(int port, int count, bool send_init, Held& held) {
  ASSERT_TRUE(enough_fds(static_cast<rlim_t>(3 * count + 256))) << "too few file descriptors for " << count;
  for (int i = 0; i < count; ++i) {
    auto peer = std::make_unique<RawPeer>(port);
    ASSERT_TRUE(peer->connected()) << "connection " << i;
    if (send_init) {
      ASSERT_TRUE(peer->send(RawPeer::init_syn()));
    }
    held.peers.push_back(std::move(peer));
  }
}

/// A peer that completes the handshake, subscribes to the data key the server
/// streams on, and never reads; the stream runs until the test ends.
void stuck_subscriber(int port, zenoh::Session& server, Held& held) {
  auto peer = std::make_unique<RawPeer>(port);
  ASSERT_TRUE(peer->connected() && peer->handshake());
  proto::Declare decl;
  decl.body = proto::DeclareSubscriber{1, proto::WireExpr{0, "health/data", proto::Mapping::Receiver}};
  ASSERT_TRUE(peer->send_frame({decl}));
  held.peers.push_back(std::move(peer));
  // Far more than its socket and its send queue hold; bounded in count and time.
  auto sent = std::make_shared<std::atomic<int>>(0);
  held.threads.emplace_back([&server, sent](std::stop_token stop) {
    const std::string payload(16 << 10, 's');
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; i < 20'000 && !stop.stop_requested() && std::chrono::steady_clock::now() < end; ++i) {
      server.put(zenoh::KeyExpr("health/data"), zenoh::Bytes(payload));
      sent->fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // The healthy client comes once the stuck link's queue must be full (8 MiB).
  ASSERT_TRUE(eventually([&] { return sent->load() >= 1000; }, std::chrono::seconds(20)));
}

/// A peer that offers `batch` in its INIT: below the minimum it is refused with
/// CLOSE (INVALID); otherwise it completes the handshake and then never reads.
void offer_batch_size(int port, std::uint16_t batch, Held& held) {
  auto peer = std::make_unique<RawPeer>(port);
  ASSERT_TRUE(peer->connected());
  ASSERT_TRUE(peer->send(RawPeer::init_syn(proto::WhatAmI::Client, batch)));
  auto answer = peer->receive();
  ASSERT_TRUE(answer.has_value());
  if (batch < zenoh::transport::kMinBatchSize) {
    auto* close = std::get_if<proto::Close>(&*answer);
    ASSERT_NE(close, nullptr) << "batch size " << batch << " was not refused";
    EXPECT_EQ(close->reason, proto::Close::kInvalid);
    return;
  }
  auto* ack = std::get_if<proto::Init>(&*answer);
  ASSERT_NE(ack, nullptr);
  ASSERT_TRUE(ack->sizes.has_value());
  EXPECT_EQ(ack->sizes->batch_size, batch);
  proto::Open open;
  open.lease_ms = 10'000;
  open.cookie = ack->cookie;
  ASSERT_TRUE(peer->send(open));
  auto open_ack = peer->receive();
  ASSERT_TRUE(open_ack && std::holds_alternative<proto::Open>(*open_ack));
  // The long-keyed declaration does not fit such a batch: it comes in fragments
  // that reassemble into it.
  proto::Bytes whole;
  bool declared = false;
  while (!declared) {
    auto m = peer->receive();
    ASSERT_TRUE(m.has_value()) << "no fragmented declaration arrived";
    auto* frag = std::get_if<proto::Fragment>(&*m);
    if (frag == nullptr) continue;
    whole.insert(whole.end(), frag->chunk.begin(), frag->chunk.end());
    if (frag->more) continue;
    auto net = proto::decode_network_message(whole);
    ASSERT_TRUE(net.ok());
    auto* decl = std::get_if<proto::Declare>(&*net);
    ASSERT_NE(decl, nullptr);
    auto* q = std::get_if<proto::DeclareQueryable>(&decl->body);
    declared = q != nullptr && q->key.suffix == kLongKey;
    whole.clear();
  }
  held.peers.push_back(std::move(peer));  // from here on it reads nothing
}

struct Attack {
  const char* name;
  std::function<void(int port, zenoh::Session& server, Held&)> start;
};

class HostilePeers : public ::testing::TestWithParam<Attack> {
 protected:
  void SetUp() override {
    port_ = next_port();
    server_.emplace(open_session(listen_config(port_, "peer")));
    queryable_.emplace(declare_health_check(*server_));
    long_queryable_.emplace(server_->declare_queryable(
        zenoh::KeyExpr(kLongKey), [](const zenoh::Query&) {}, [] {}));
  }

  /// A client session of the layer connects, gets a reply and receives a publication.
  void expect_healthy_client_served() {
    auto client = open_session(connect_config(port_));
    std::atomic<int> replies{0};
    std::atomic<bool> done{false};
    zenoh::Session::GetOptions options;
    options.timeout_ms = std::chrono::duration_cast<std::chrono::milliseconds>(kServed).count();
    client.get(
        zenoh::KeyExpr("health/check"), "", [&](const zenoh::Reply& r) { replies += r.is_ok(); }, [&] { done = true; },
        std::move(options));
    EXPECT_TRUE(eventually([&] { return done.load(); }, kServed + std::chrono::seconds(1)));
    EXPECT_EQ(replies.load(), 1) << "the healthy client's query was not answered";

    Inbox<std::string> got;
    auto sub = client.declare_subscriber(
        zenoh::KeyExpr("health/data"), [&](const zenoh::Sample& s) { got.push(s.get_payload().as_string()); }, [] {});
    EXPECT_TRUE(retry_until([&] { server_->put(zenoh::KeyExpr("health/data"), zenoh::Bytes("tick")); },
                            [&] { return got.size() > 0; }, kServed))
        << "the healthy client's subscriber got nothing";
  }

  int port_ = 0;
  std::optional<zenoh::Session> server_;
  std::optional<zenoh::Queryable<void>> queryable_;
  std::optional<zenoh::Queryable<void>> long_queryable_;
};

TEST_P(HostilePeers, HealthyClientIsServed) {
  Held held;
  GetParam().start(port_, *server_, held);
  if (HasFatalFailure()) return;
  expect_healthy_client_served();
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, HostilePeers,
    ::testing::Values(
        // Batch sizes too small for a fragment header plus payload are refused; the
        // smallest accepted one still carries our declarations, in fragments.
        Attack{"BatchSize1", [](int port, zenoh::Session&, Held& held) { offer_batch_size(port, 1, held); }},
        Attack{"BatchSize5", [](int port, zenoh::Session&, Held& held) { offer_batch_size(port, 5, held); }},
        Attack{"BatchSize10", [](int port, zenoh::Session&, Held& held) { offer_batch_size(port, 10, held); }},
        Attack{"BatchSize16", [](int port, zenoh::Session&, Held& held) { offer_batch_size(port, 16, held); }},
        Attack{"BatchSize64", [](int port, zenoh::Session&, Held& held) { offer_batch_size(port, 64, held); }},
        // Idle crowds: the newest handshakes win over the oldest.
        Attack{"SilentInits100", [](int port, zenoh::Session&, Held& held) { crowd(port, 100, true, held); }},
        Attack{"IdleSockets500", [](int port, zenoh::Session&, Held& held) { crowd(port, 500, false, held); }},
        Attack{"SubscriberThatNeverReads", stuck_subscriber}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// At the session limit a newcomer is told why (CLOSE, MAX_TRANSPORTS) with
// one line; a place that frees up is taken again.
TEST(SessionLimit, NewcomerRefusedAtTheLimitAndAdmittedOnceAPlaceFrees) {
  const int port = next_port();
  zenoh::detail::ConfigModel config;
  config.listen.push_back(
      zenoh::detail::Endpoint{"tcp", "127.0.0.1", zenoh::detail::HostKind::IPv4, static_cast<std::uint16_t>(port)});
  zenoh::detail::AdmissionLimits limits;
  limits.max_sessions = 3;
  std::string error;
  auto core = zenoh::detail::SessionCore::open(config, error, limits);
  ASSERT_TRUE(core) << error;
  std::vector<std::unique_ptr<RawPeer>> admitted;
  for (int i = 0; i < 3; ++i) {
    admitted.push_back(std::make_unique<RawPeer>(port));
    ASSERT_TRUE(admitted.back()->handshake()) << "session " << i;
  }
  ::testing::internal::CaptureStderr();
  RawPeer refused(port);
  ASSERT_TRUE(refused.send(RawPeer::init_syn()));
  auto answer = refused.receive();
  EXPECT_TRUE(refused.wait_closed());  // the line is written before the socket goes
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer.has_value());
  auto* close = std::get_if<proto::Close>(&*answer);
  ASSERT_NE(close, nullptr) << "a fourth session was admitted";
  EXPECT_EQ(close->reason, proto::Close::kMaxTransports);
  EXPECT_NE(err.find("[zenoh] session limit of 3 reached; refusing 127.0.0.1:"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  admitted.front()->close();
  EXPECT_TRUE(retry_until([] {}, [&] { return RawPeer(port).handshake().has_value(); }, kServed));
  core->close();
}
