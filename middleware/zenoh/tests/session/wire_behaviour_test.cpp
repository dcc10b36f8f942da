// What the layer says on the wire to a hand-driven remote, checked message by
// message against the behaviour of the captured Zenoh peers: handshake,
// initial declarations, prefixed keys, interests, queries, and a queryable
// peer that vanishes in the middle of a query.
#include <gtest/gtest.h>

#include <atomic>

#include "raw_peer.hpp"
#include "test_support.hpp"

using namespace qz_test;

namespace {

// Each call returns the next port, starting at 17647. The counter is static, so the fixture and
// the non-fixture tests here share it and no two tests in one run use the same port.
int next_port() {
  static int port = 17647;
  return port++;
}

// Each test gets a fresh port and a peer-mode session listening on it. The session is held in an
// optional so SetUp can open it.
class Wire : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = next_port();
    server_.emplace(open_session(listen_config(port_, "peer")));
  }
  /// A raw client past the handshake, with the server's initial declarations read up to D_FINAL(0).
  std::unique_ptr<RawPeer> connect_raw(std::vector<proto::Declare>* initial = nullptr) {
    auto raw = connect_client(port_, initial);
    // EXPECT_NE is used rather than ASSERT because gtest's ASSERT macros only work in functions
    // that return void.
    EXPECT_NE(raw, nullptr) << "no handshake or no D_FINAL(0) after it";
    return raw ? std::move(raw) : std::make_unique<RawPeer>(1);  // unconnected: later steps fail, not crash
  }
  // With the defaults, key("a/b") names a full key under scope 0. key("*", 1,
  // proto::Mapping::Sender) names suffix "*" under id 1, an id that the remote itself declared.
  static proto::WireExpr key(const std::string& suffix, std::uint16_t scope = 0,
                             proto::Mapping m = proto::Mapping::Receiver) {
    return proto::WireExpr{scope, suffix, m};
  }
  // Only the body is set; every other field of the Declare keeps its default.
  static proto::Declare declare(proto::Declaration body) {
    proto::Declare d;
    d.body = std::move(body);
    return d;
  }

  int port_ = 0;
  std::optional<zenoh::Session> server_;
};

// The raw peer asks for qos, low latency and compression. The server grants none of them in its
// InitAck, and it sends a cookie that must come back in Open.
TEST_F(Wire, AcceptorHandshakeNegotiatesAndEchoesNothingUnasked) {
  RawPeer raw(port_);
  auto syn = RawPeer::init_syn();
  syn.qos = true;
  syn.lowlatency = true;
  syn.compression = true;
  ASSERT_TRUE(raw.send(syn));
  auto ack_msg = raw.receive();
  ASSERT_TRUE(ack_msg && std::holds_alternative<proto::Init>(*ack_msg));
  const auto& ack = std::get<proto::Init>(*ack_msg);
  EXPECT_TRUE(ack.ack);
  EXPECT_EQ(ack.whatami, proto::WhatAmI::Peer);
  EXPECT_EQ(ack.zid.size, 16);
  EXPECT_EQ(ack.effective_sizes().batch_size, 2048);  // min of both proposals
  EXPECT_EQ(ack.effective_sizes().resolution, 0x0a);
  EXPECT_FALSE(ack.cookie.empty());
  EXPECT_FALSE(ack.qos);
  EXPECT_FALSE(ack.lowlatency);
  EXPECT_FALSE(ack.compression);
  EXPECT_FALSE(ack.patch.has_value());  // no fragment markers
  // The id on the wire is the session's id; its text form is the wire bytes reversed.
  const auto zid = server_->get_zid();
  // The first 16 bytes of the id on the wire must equal the session's own id bytes, in the same
  // order.
  EXPECT_TRUE(std::equal(ack.zid.bytes.begin(), ack.zid.bytes.begin() + 16, zid.bytes().begin()));
  EXPECT_EQ(zid.to_string(), ack.zid.to_string());

  // The Open returns the server's cookie unchanged. The OpenAck must echo the proposed lease of 10
  // 000 ms.
  proto::Open open;
  open.lease_ms = 10'000;
  open.cookie = ack.cookie;
  ASSERT_TRUE(raw.send(open));
  auto open_ack = raw.receive();
  ASSERT_TRUE(open_ack && std::holds_alternative<proto::Open>(*open_ack));
  EXPECT_TRUE(std::get<proto::Open>(*open_ack).ack);
  EXPECT_EQ(std::get<proto::Open>(*open_ack).lease_ms, 10'000u);
}

// The server is configured with a batch size of 1000 and the client proposes 65535. The effective
// size is the smaller one: min(65535, 1000) = 1000.
TEST(WireConfig, ConfiguredBatchSizeIsWhatTheSessionProposes) {
  const int port = next_port();
  auto config = zenoh::Config::from_str(listen_config(port, "peer"));
  config.insert_json5("transport/link/tx/batch_size", "1000");
  auto server = zenoh::Session::open(std::move(config));
  RawPeer raw(port);
  ASSERT_TRUE(raw.send(RawPeer::init_syn(proto::WhatAmI::Client, 65535)));
  auto ack = raw.receive();
  ASSERT_TRUE(ack && std::holds_alternative<proto::Init>(*ack));
  EXPECT_EQ(std::get<proto::Init>(*ack).effective_sizes().batch_size, 1000);
}

struct HandshakeFault {
  const char* name;
  bool wrong_version;
  bool wrong_cookie;
  bool open_first;
};

// This fixture reuses Wire's port and listening session, and takes one HandshakeFault per
// instance.
class WireHandshakeFaults : public Wire, public ::testing::WithParamInterface<HandshakeFault> {};

TEST_P(WireHandshakeFaults, RefusedAndClosed) {
  const auto fault = GetParam();
  RawPeer raw(port_);
  // Open is sent with no Init before it, so there is no cookie to check. The server must close the
  // link without answering.
  if (fault.open_first) {
    ASSERT_TRUE(raw.send(proto::Open{}));
    EXPECT_TRUE(raw.wait_closed());
    return;
  }
  auto syn = RawPeer::init_syn();
  // With an unexpected version, the server answers with a Close carrying kInvalid and then closes.
  // Any case with neither open_first nor wrong_version set goes on to the cookie case below.
  if (fault.wrong_version) syn.version = 0x08;
  ASSERT_TRUE(raw.send(syn));
  auto reply = raw.receive();
  if (fault.wrong_version) {
    ASSERT_TRUE(reply && std::holds_alternative<proto::Close>(*reply));
    EXPECT_EQ(std::get<proto::Close>(*reply).reason, proto::Close::kInvalid);
    EXPECT_TRUE(raw.wait_closed());
    return;
  }
  ASSERT_TRUE(reply && std::holds_alternative<proto::Init>(*reply));
  proto::Open open;
  open.cookie = std::get<proto::Init>(*reply).cookie;
  // Flipping every bit of the first byte makes the cookie differ from the one the server issued.
  // An Open carrying it must end the link.
  open.cookie[0] ^= 0xff;
  ASSERT_TRUE(raw.send(open));
  EXPECT_TRUE(raw.wait_closed());
}

INSTANTIATE_TEST_SUITE_P(Cases, WireHandshakeFaults,
                         ::testing::Values(HandshakeFault{"OtherVersion", true, false, false},
                                           HandshakeFault{"WrongCookie", false, true, false},
                                           HandshakeFault{"OpenBeforeInit", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three entities are declared before the raw client connects. It must get them in declaration
// order (subscriber, queryable, token), each tagged with interest id 0. The queryable's info must
// carry complete = true.
TEST_F(Wire, NewSessionGetsCurrentDeclarationsThenFinal) {
  auto sub = server_->declare_subscriber(
      zenoh::KeyExpr("demo/zpt/sub/**"), [](const zenoh::Sample&) {}, [] {});
  zenoh::Session::QueryableOptions complete;
  complete.complete = true;
  auto q = server_->declare_queryable(
      zenoh::KeyExpr("demo/zpt/q"), [](const zenoh::Query&) {}, [] {}, std::move(complete));
  auto token = server_->liveliness_declare_token(zenoh::KeyExpr("group1/bridge"));
  std::vector<proto::Declare> initial;
  auto raw = connect_raw(&initial);
  ASSERT_EQ(initial.size(), 3u);
  const auto* t = std::get_if<proto::DeclareToken>(&initial[2].body);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->key.suffix, "group1/bridge");
  for (const auto& d : initial) EXPECT_EQ(d.interest_id, std::optional<std::uint32_t>(0));
  const auto* s = std::get_if<proto::DeclareSubscriber>(&initial[0].body);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->key.scope, 0);
  EXPECT_EQ(s->key.suffix, "demo/zpt/sub/**");
  const auto* qd = std::get_if<proto::DeclareQueryable>(&initial[1].body);
  ASSERT_NE(qd, nullptr);
  EXPECT_EQ(qd->key.suffix, "demo/zpt/q");
  ASSERT_TRUE(qd->info.has_value());
  EXPECT_TRUE(qd->info->complete);
}

// Prefix declared by the remote, subscription on prefix id + suffix, as zenoh-pico does.
TEST_F(Wire, PrefixedRemoteSubscriptionReceivesPushesUntilUndeclared) {
  auto raw = connect_raw();
  // The remote first maps id 1 to a prefix. It then subscribes with suffix "*" under its own
  // sender-mapped id 1, so the server must resolve that key through the remote's table.
  ASSERT_TRUE(raw->send_frame({declare(proto::DeclareKeyExpr{1, key("demo/zpt/sub/*")})}));
  ASSERT_TRUE(raw->send_frame({declare(proto::DeclareSubscriber{1, key("*", 1, proto::Mapping::Sender)})}));
  std::optional<proto::NetworkMessage> got;
  // The subscriber declaration is handled asynchronously, so the put is repeated until a message
  // arrives. The push that comes back uses scope 0 and the full key, not the remote's id.
  ASSERT_TRUE(retry_until([&] { server_->put(zenoh::KeyExpr("demo/zpt/sub/a"), zenoh::Bytes("\x08\x01")); },
                          [&] { return (got = raw->receive_network(std::chrono::milliseconds(50))).has_value(); }));
  auto* push = std::get_if<proto::Push>(&*got);
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->key.scope, 0);
  EXPECT_EQ(push->key.suffix, "demo/zpt/sub/a");
  EXPECT_EQ(std::get<proto::Put>(push->body).payload, (proto::Bytes{0x08, 0x01}));
  // Further pushes from the retried puts are drained here, so the check after the undeclare sees
  // only what comes later.
  while (raw->receive_network(std::chrono::milliseconds(100))) {
  }

  // The undeclaration names only subscriber id 1. The 100 ms pause gives the server time to apply
  // it before the two puts, one matching and one not.
  ASSERT_TRUE(raw->send_frame({declare(proto::UndeclareSubscriber{1, std::nullopt})}));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server_->put(zenoh::KeyExpr("demo/zpt/sub/a"), zenoh::Bytes("x"));
  server_->put(zenoh::KeyExpr("demo/zpt/other"), zenoh::Bytes("x"));
  EXPECT_FALSE(raw->receive_network(std::chrono::milliseconds(200)).has_value());
}

// PUSH on a sender-mapped id without suffix; an unknown optional extension is skipped,
// a duplicate frame SN is dropped.
TEST_F(Wire, RemotePushesResolveSenderIdsAndSkipWhatTheyMay) {
  // Every push here uses id 1 with an empty suffix under the sender's mapping. Each sample must
  // therefore arrive under the full key "qz/abc123/pub".
  Inbox<GotSample> got;
  auto sub = server_->declare_subscriber(
      zenoh::KeyExpr("qz/abc123/**"), [&](const zenoh::Sample& s) { got.push(record(s)); }, [] {});
  auto raw = connect_raw();
  ASSERT_TRUE(raw->send_frame({declare(proto::DeclareKeyExpr{1, key("qz/abc123/pub")})}));
  proto::Push push;
  push.key = key("", 1, proto::Mapping::Sender);
  proto::Put put;
  put.payload = {'h', 'i'};
  push.body = put;
  ASSERT_TRUE(raw->send_frame({push}));
  // Same push by hand with SN 1 again (a duplicate) and then SN 2 with an unknown optional ext 0x2a.
  // 25 <sn> | 5d 01 (PUSH M, scope 1) | 01 02 'h' 'i' (PUT)
  ASSERT_TRUE(raw->send_raw(hex("080025015d0101026869")));
  ASSERT_TRUE(raw->send_raw(hex("0a002502dd012a0501026869")));
  // Two samples must arrive: the first push and the one carrying the extension. The extra 100 ms
  // wait gives a duplicate time to show up, and the exact count of 2 would catch it.
  ASSERT_TRUE(eventually([&] { return got.size() >= 2; })) << got.size();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(got.size(), 2u);
  for (const auto& s : got.items()) {
    EXPECT_EQ(s.key, "qz/abc123/pub");
    EXPECT_EQ(s.payload, "hi");
  }
}

// expected_keys lists the DeclareSubscriber suffixes in the order they must arrive, before
// D_FINAL.
struct InterestCase {
  const char* name;
  bool aggregate;
  std::string restriction;  // empty: unrestricted
  std::vector<std::string> expected_keys;
};

class WireInterest : public Wire, public ::testing::WithParamInterface<InterestCase> {};

// Answer: the matching declarations (or the interest's own key when aggregated), then D_FINAL(id).
TEST_P(WireInterest, AnsweredWithMatchesThenFinal) {
  const auto c = GetParam();
  auto sub1 = server_->declare_subscriber(
      zenoh::KeyExpr("qz/abc123/**"), [](const zenoh::Sample&) {}, [] {});
  auto sub2 = server_->declare_subscriber(
      zenoh::KeyExpr("other/k"), [](const zenoh::Sample&) {}, [] {});
  auto raw = connect_raw();
  proto::Interest interest;
  interest.id = 2;
  interest.mode = proto::InterestMode::CurrentFuture;
  interest.options.keyexprs = true;
  interest.options.subscribers = true;
  interest.options.aggregate = c.aggregate;
  // The restriction is sent under scope 0 with sender mapping, so the suffix alone is the full
  // key.
  if (!c.restriction.empty()) interest.restriction = key(c.restriction, 0, proto::Mapping::Sender);
  ASSERT_TRUE(raw->send_frame({interest}));
  std::vector<std::string> keys;
  // Network messages that are not Declare are skipped. Every Declare, including the final, must
  // carry interest id 2, and the loop ends at DeclareFinal.
  for (;;) {
    auto m = raw->receive_network();
    ASSERT_TRUE(m.has_value()) << "no D_FINAL";
    auto* d = std::get_if<proto::Declare>(&*m);
    if (d == nullptr) continue;
    EXPECT_EQ(d->interest_id, std::optional<std::uint32_t>(2));
    if (std::holds_alternative<proto::DeclareFinal>(d->body)) break;
    keys.push_back(std::get<proto::DeclareSubscriber>(d->body).key.suffix);
  }
  EXPECT_EQ(keys, c.expected_keys);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WireInterest,
    ::testing::Values(InterestCase{"AggregatedPublisherKey", true, "qz/abc123/pub", {"qz/abc123/pub"}},
                      InterestCase{"RestrictedNotAggregated", false, "qz/abc123/pub", {"qz/abc123/**"}},
                      InterestCase{"Unrestricted", false, "", {"qz/abc123/**", "other/k"}},
                      InterestCase{"NothingMatches", true, "nothing/here", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The queryable replies with its parameters, a slash, then the payload. For "a=1;b=2" with payload
// "p" that gives "a=1;b=2/p".
TEST_F(Wire, EveryRequestGetsItsFinal) {
  auto q = server_->declare_queryable(
      zenoh::KeyExpr("demo/zpt/q/*"),
      [](const zenoh::Query& query) {
        query.reply(zenoh::KeyExpr(query.get_keyexpr().as_string_view()),
                    zenoh::Bytes(std::string(query.get_parameters()) + "/" +
                                 (query.get_payload() ? query.get_payload()->get().as_string() : "")));
      },
      [] {});
  auto raw = connect_raw();
  proto::Request req;
  req.id = 1;
  req.key = key("demo/zpt/q/x");
  req.timeout_ms = 10'000;
  req.body.consolidation = 2;
  req.body.parameters = "a=1;b=2";
  req.body.body = proto::Value{proto::Encoding{proto::Encoding::kTextPlain, std::nullopt}, {'p'}};
  proto::Request miss;
  miss.id = 2;
  miss.key = key("nowhere/x");
  // Request 2 names a key that no queryable serves, so it must still get a final, with nothing
  // before it.
  ASSERT_TRUE(raw->send_frame({req, miss}));

  std::vector<proto::NetworkMessage> got;
  // Exactly three messages are read: request 1's reply, then its final, then request 2's final.
  while (got.size() < 3) {
    auto m = raw->receive_network();
    ASSERT_TRUE(m.has_value());
    got.push_back(std::move(*m));
  }
  // Request 1: a reply then its final; request 2: only a final. Per link order is kept.
  auto* resp = std::get_if<proto::Response>(&got[0]);
  ASSERT_NE(resp, nullptr);
  EXPECT_EQ(resp->request_id, 1u);
  EXPECT_EQ(resp->key.suffix, "demo/zpt/q/x");
  ASSERT_TRUE(resp->responder.has_value());
  const auto& put = std::get<proto::Put>(std::get<proto::Reply>(resp->body).body);
  EXPECT_EQ(std::string(put.payload.begin(), put.payload.end()), "a=1;b=2/p");
  auto* fin1 = std::get_if<proto::ResponseFinal>(&got[1]);
  auto* fin2 = std::get_if<proto::ResponseFinal>(&got[2]);
  ASSERT_TRUE(fin1 && fin2);
  EXPECT_EQ(fin1->request_id, 1u);
  EXPECT_EQ(fin2->request_id, 2u);
}

TEST_F(Wire, LivelinessTokensAreAccepted) {
  auto raw = connect_raw();
  // A prefix is declared, then a token under it, then the token is undeclared under its full key.
  // None of these may break the link.
  ASSERT_TRUE(raw->send_frame({declare(proto::DeclareKeyExpr{1, key("group1/")}),
                               declare(proto::DeclareToken{1, key("tok", 1, proto::Mapping::Sender)}),
                               declare(proto::UndeclareToken{1, key("group1/tok")})}));
  proto::Request req;
  req.id = 9;
  req.key = key("still/alive");
  ASSERT_TRUE(raw->send_frame({req}));
  auto m = raw->receive_network();
  // The request's key is served by nothing. So the first message back must be its final, which
  // shows that the token messages produced no answers and left the link working.
  ASSERT_TRUE(m && std::holds_alternative<proto::ResponseFinal>(*m));
}

// A queryable peer that disappears while answering must not leave the get to its timeout.
TEST_F(Wire, QueryablePeerVanishingMidQueryEndsTheGet) {
  // The raw peer declares a queryable but never answers requests.
  auto raw = connect_raw();
  ASSERT_TRUE(raw->send_frame({declare(proto::DeclareQueryable{1, key("kill/me"), std::nullopt})}));
  std::atomic<int> drops{0};
  std::optional<proto::NetworkMessage> req;
  // Each retry starts a new get with a 60 s timeout, and drops counts the gets whose completion
  // ran. Retrying stops once a Request reaches the raw peer.
  ASSERT_TRUE(retry_until(
      [&] {
        zenoh::Session::GetOptions o;
        o.timeout_ms = 60'000;
        server_->get(
            zenoh::KeyExpr("kill/me"), "", [](const zenoh::Reply&) {}, [&] { drops++; }, std::move(o));
      },
      [&] {
        req = raw->receive_network(std::chrono::milliseconds(50));
        return req && std::holds_alternative<proto::Request>(*req);
      }));
  raw->close();
  // Far below the 60 s timeout: ending the link ends what waited for it.
  EXPECT_TRUE(eventually([&] { return drops.load() >= 1; }, std::chrono::seconds(5)));
}

}  // namespace

namespace {

// Between two clients the session passes queries on and their answers back,
// under its own request ids, and the querier always gets its final.
class WireForwarding : public Wire {
 protected:
  // The request is sent up to 100 times, waiting 50 ms for the serving peer each time. Between
  // tries, whatever reached the querier (such as a final for a try that found no queryable) is
  // drained. The function returns the forwarded Request, or nullopt when every try failed.
  std::optional<proto::Request> forward_query(RawPeer& querier, RawPeer& server, std::uint32_t rid) {
    proto::Request req;
    req.id = rid;
    req.key = key("fwd/q");
    req.body.parameters = "x=1";
    std::optional<proto::NetworkMessage> got;
    // The server's queryable declaration may still be on its way: ask until it is passed on.
    for (int i = 0; i < 100; ++i) {
      EXPECT_TRUE(querier.send_frame({req}));
      got = server.receive_network(std::chrono::milliseconds(50));
      if (got && std::holds_alternative<proto::Request>(*got)) return std::get<proto::Request>(*got);
      while (auto m = querier.receive_network(std::chrono::milliseconds(10))) {
      }
    }
    return std::nullopt;
  }
};

TEST_F(WireForwarding, ReplyAndFinalTravelBackUnderTheQuerierRid) {
  auto querier = connect_raw();
  auto server = connect_raw();
  ASSERT_TRUE(server->send_frame({declare(proto::DeclareQueryable{1, key("fwd/**"), std::nullopt})}));
  auto fwd = forward_query(*querier, *server, 5);
  ASSERT_TRUE(fwd.has_value());
  EXPECT_EQ(fwd->key.suffix, "fwd/q");
  EXPECT_EQ(fwd->body.parameters, std::optional<std::string>("x=1"));
  // Messages left over from the earlier tries are discarded, so the next two read are the answer
  // to the forwarded request.
  while (querier->receive_network(std::chrono::milliseconds(50))) {
  }
  proto::Response resp;
  // The answering peer replies under the session's id fwd->id. The session must pass it back to
  // the querier under the querier's own id 5.
  resp.request_id = fwd->id;
  resp.key = key("fwd/q");
  proto::Put put;
  put.payload = {'o', 'k'};
  resp.body = proto::Reply{std::nullopt, put};
  proto::ResponseFinal fin;
  fin.request_id = fwd->id;
  ASSERT_TRUE(server->send_frame({resp, fin}));
  auto r = querier->receive_network();
  ASSERT_TRUE(r && std::holds_alternative<proto::Response>(*r));
  EXPECT_EQ(std::get<proto::Response>(*r).request_id, 5u);
  EXPECT_EQ(std::get<proto::Response>(*r).key.suffix, "fwd/q");
  auto f = querier->receive_network();
  ASSERT_TRUE(f && std::holds_alternative<proto::ResponseFinal>(*f));
  EXPECT_EQ(std::get<proto::ResponseFinal>(*f).request_id, 5u);
}

// Once the answering peer's link closes, the querier must still get a final for id 6. Other
// messages on the way are skipped.
TEST_F(WireForwarding, QuerierGetsItsFinalWhenTheServerVanishes) {
  auto querier = connect_raw();
  auto server = connect_raw();
  ASSERT_TRUE(server->send_frame({declare(proto::DeclareQueryable{1, key("fwd/**"), std::nullopt})}));
  auto fwd = forward_query(*querier, *server, 6);
  ASSERT_TRUE(fwd.has_value());
  server->close();
  bool final6 = false;
  while (!final6) {
    auto m = querier->receive_network();
    ASSERT_TRUE(m.has_value()) << "no final after the server vanished";
    if (auto* f = std::get_if<proto::ResponseFinal>(&*m)) final6 = f->request_id == 6;
  }
}

}  // namespace
