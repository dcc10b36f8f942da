// Hostile or broken peers held on a listening session while a healthy client
// of the layer connects, queries and subscribes: whatever they do costs only
// their own links, never the healthy client's service.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raw_peer.hpp"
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

/// What an attack leaves connected to the server while the healthy client works.
struct Held {
  std::vector<std::unique_ptr<RawPeer>> peers;
};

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
  std::function<void(int port, Held&)> start;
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
  GetParam().start(port_, held);
  if (HasFatalFailure()) return;
  expect_healthy_client_served();
}

INSTANTIATE_TEST_SUITE_P(Attacks, HostilePeers,
                         ::testing::Values(
                             // Batch sizes too small for a fragment header plus payload are refused; the
                             // smallest accepted one still carries our declarations, in fragments.
                             Attack{"BatchSize1", [](int port, Held& held) { offer_batch_size(port, 1, held); }},
                             Attack{"BatchSize5", [](int port, Held& held) { offer_batch_size(port, 5, held); }},
                             Attack{"BatchSize10", [](int port, Held& held) { offer_batch_size(port, 10, held); }},
                             Attack{"BatchSize16", [](int port, Held& held) { offer_batch_size(port, 16, held); }},
                             Attack{"BatchSize64", [](int port, Held& held) { offer_batch_size(port, 64, held); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
