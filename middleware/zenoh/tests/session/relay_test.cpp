// Two clients behind one listening peer: what one declares reaches the other
// when it asks with an interest, whether the declaration came before or after
// the interest, and undeclarations and vanishing clients follow.
#include <gtest/gtest.h>

#include <algorithm>

#include "raw_peer.hpp"
#include "test_support.hpp"

using namespace qz_test;

namespace {

int next_port() {
  static int port = 18047;
  return port++;
}

proto::WireExpr key(const std::string& suffix) { return proto::WireExpr{0, suffix, proto::Mapping::Receiver}; }

proto::Declare declare(proto::Declaration body) {
  proto::Declare d;
  d.body = std::move(body);
  return d;
}

enum class Kind { Subscriber, Queryable, Token };

proto::Interest interest_for(Kind kind, std::uint32_t id, proto::InterestMode mode, bool aggregate,
                             const std::string& restriction) {
  proto::Interest i;
  i.id = id;
  i.mode = mode;
  i.options.keyexprs = true;
  i.options.subscribers = kind == Kind::Subscriber;
  i.options.queryables = kind == Kind::Queryable;
  i.options.tokens = kind == Kind::Token;
  i.options.aggregate = aggregate;
  i.restriction = proto::WireExpr{0, restriction, proto::Mapping::Sender};
  return i;
}

proto::Declaration declaration(Kind kind, std::uint32_t id, const std::string& k) {
  switch (kind) {
    case Kind::Subscriber: return proto::DeclareSubscriber{id, key(k)};
    case Kind::Queryable: return proto::DeclareQueryable{id, key(k), proto::QueryableInfo{true, 0}};
    default: return proto::DeclareToken{id, key(k)};
  }
}

proto::Declaration undeclaration(Kind kind, std::uint32_t id) {
  switch (kind) {
    case Kind::Subscriber: return proto::UndeclareSubscriber{id, std::nullopt};
    case Kind::Queryable: return proto::UndeclareQueryable{id, std::nullopt};
    default: return proto::UndeclareToken{id, std::nullopt};
  }
}

/// What a declaration or undeclaration says: kind, id and key (empty for undeclarations).
struct Said {
  Kind kind;
  bool declared;
  std::uint32_t id;
  std::string key;
  std::optional<std::uint32_t> interest_id;
};

std::optional<Said> said(const proto::Declare& d) {
  return std::visit(
      [&](const auto& b) -> std::optional<Said> {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, proto::DeclareSubscriber>)
          return Said{Kind::Subscriber, true, b.id, b.key.suffix, d.interest_id};
        else if constexpr (std::is_same_v<T, proto::DeclareQueryable>)
          return Said{Kind::Queryable, true, b.id, b.key.suffix, d.interest_id};
        else if constexpr (std::is_same_v<T, proto::DeclareToken>)
          return Said{Kind::Token, true, b.id, b.key.suffix, d.interest_id};
        else if constexpr (std::is_same_v<T, proto::UndeclareSubscriber>)
          return Said{Kind::Subscriber, false, b.id, "", d.interest_id};
        else if constexpr (std::is_same_v<T, proto::UndeclareQueryable>)
          return Said{Kind::Queryable, false, b.id, "", d.interest_id};
        else if constexpr (std::is_same_v<T, proto::UndeclareToken>)
          return Said{Kind::Token, false, b.id, "", d.interest_id};
        return std::nullopt;
      },
      d.body);
}

/// Next DECLARE the raw peer receives, or nullopt after the timeout; `final` tells a D_FINAL.
struct Received {
  std::optional<Said> said;
  bool final = false;
  std::optional<std::uint32_t> interest_id;
};

std::optional<Received> next_declare(RawPeer& raw) {
  while (auto m = raw.receive_network()) {
    auto* d = std::get_if<proto::Declare>(&*m);
    if (d == nullptr) continue;
    return Received{said(*d), std::holds_alternative<proto::DeclareFinal>(d->body), d->interest_id};
  }
  return std::nullopt;
}

/// Returns once the server has handled everything `raw` sent before: a Current interest
/// on an unused key is answered in order with just its D_FINAL.
void settle(RawPeer& raw) {
  ASSERT_TRUE(raw.send_frame({interest_for(Kind::Token, 99, proto::InterestMode::Current, false, "unused/key")}));
  auto r = next_declare(raw);
  ASSERT_TRUE(r && r->final && r->interest_id == std::optional<std::uint32_t>(99));
}

class Relay : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = next_port();
    server_.emplace(open_session(listen_config(port_, "peer")));
  }
  std::unique_ptr<RawPeer> client() {
    auto raw = connect_client(port_);
    EXPECT_NE(raw, nullptr);
    return raw;
  }
  int port_ = 0;
  std::optional<zenoh::Session> server_;
};

struct RelayCase {
  const char* name;
  Kind kind;
  bool declared_first;     // client A declares before client B's interest
  bool aggregate;          // what pico publishers and queriers ask for (sent as their exact bytes)
  std::string entity_key;  // A's entity
  std::string interest_key;
  std::string expected_key;  // what B is told
};

class RelayKinds : public Relay, public ::testing::WithParamInterface<RelayCase> {};

TEST_P(RelayKinds, InterestedClientIsToldAndTrafficFlowsUntilUndeclared) {
  const auto c = GetParam();
  auto a = client();
  auto b = client();
  ASSERT_TRUE(a && b);
  const auto decl = declare(declaration(c.kind, 7, c.entity_key));
  if (c.declared_first) {
    ASSERT_TRUE(a->send_frame({decl}));
    settle(*a);
  }
  if (c.aggregate) {
    // The exact INTEREST a zenoh-pico publisher (options f3) or querier (f5) sends: id 2,
    // current and future, keyexprs, restricted to its own key (sender mapping), aggregated.
    std::vector<std::uint8_t> pico{0x79, 0x02, static_cast<std::uint8_t>(c.kind == Kind::Subscriber ? 0xf3 : 0xf5),
                                   0x00, static_cast<std::uint8_t>(c.interest_key.size())};
    pico.insert(pico.end(), c.interest_key.begin(), c.interest_key.end());
    ASSERT_TRUE(b->send_frame_bytes(pico));
  } else {
    ASSERT_TRUE(
        b->send_frame({interest_for(c.kind, 2, proto::InterestMode::CurrentFuture, c.aggregate, c.interest_key)}));
  }
  std::optional<Said> told;
  for (;;) {
    auto r = next_declare(*b);
    ASSERT_TRUE(r.has_value()) << "no D_FINAL for the interest";
    EXPECT_EQ(r->interest_id, std::optional<std::uint32_t>(2));
    if (r->final) break;
    ASSERT_TRUE(r->said.has_value());
    EXPECT_FALSE(told.has_value()) << "told twice";
    told = r->said;
  }
  if (!c.declared_first) {
    ASSERT_FALSE(told.has_value());
    ASSERT_TRUE(a->send_frame({decl}));
    auto r = next_declare(*b);
    ASSERT_TRUE(r && r->said) << "the later declaration was not passed on";
    EXPECT_EQ(r->interest_id, std::nullopt);
    told = r->said;
  }
  ASSERT_TRUE(told.has_value());
  EXPECT_EQ(told->kind, c.kind);
  EXPECT_TRUE(told->declared);
  EXPECT_EQ(told->key, c.expected_key);

  // Traffic B sends on the strength of it reaches A.
  if (c.kind == Kind::Subscriber) {
    proto::Push push;
    push.key = key(c.interest_key);
    push.body = proto::Put{};
    ASSERT_TRUE(b->send_frame({push}));
    auto m = a->receive_network();
    ASSERT_TRUE(m && std::holds_alternative<proto::Push>(*m));
    EXPECT_EQ(std::get<proto::Push>(*m).key.suffix, c.interest_key);
  } else if (c.kind == Kind::Queryable) {
    proto::Request req;
    req.id = 3;
    req.key = key(c.interest_key);
    ASSERT_TRUE(b->send_frame({req}));
    auto m = a->receive_network();
    ASSERT_TRUE(m && std::holds_alternative<proto::Request>(*m));
    EXPECT_EQ(std::get<proto::Request>(*m).key.suffix, c.interest_key);
  }

  ASSERT_TRUE(a->send_frame({declare(undeclaration(c.kind, 7))}));
  auto gone = next_declare(*b);
  ASSERT_TRUE(gone && gone->said) << "the undeclaration was not passed on";
  EXPECT_EQ(gone->said->kind, c.kind);
  EXPECT_FALSE(gone->said->declared);
  EXPECT_EQ(gone->said->id, told->id);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelayKinds,
    ::testing::Values(
        RelayCase{"PublisherAfterSubscriber", Kind::Subscriber, true, true, "other/ab/*", "other/ab/x", "other/ab/x"},
        RelayCase{"SubscriberAfterPublisher", Kind::Subscriber, false, true, "other/ab/*", "other/ab/x", "other/ab/x"},
        RelayCase{"QuerierAfterQueryable", Kind::Queryable, true, true, "svc/**", "svc/q", "svc/q"},
        RelayCase{"QueryableAfterQuerier", Kind::Queryable, false, true, "svc/**", "svc/q", "svc/q"},
        RelayCase{"TokenBeforeLivelinessInterest", Kind::Token, true, false, "group1/a", "group1/**", "group1/a"},
        RelayCase{"TokenAfterLivelinessInterest", Kind::Token, false, false, "group1/a", "group1/**", "group1/a"}),
    [](const auto& info) { return std::string(info.param.name); });

// One aggregated declaration stands for every matching entity behind it: it is not sent
// twice, and withdrawn only when the last entity behind it goes.
TEST_F(Relay, AggregatedDeclarationLastsUntilItsLastEntityGoes) {
  auto a = client();
  auto c = client();
  auto b = client();
  ASSERT_TRUE(a && b && c);
  ASSERT_TRUE(b->send_frame({interest_for(Kind::Subscriber, 2, proto::InterestMode::Future, true, "agg/x"),
                             interest_for(Kind::Token, 3, proto::InterestMode::Future, false, "agg/**")}));
  settle(*b);
  ASSERT_TRUE(a->send_frame({declare(declaration(Kind::Subscriber, 1, "agg/*"))}));
  auto first = next_declare(*b);
  ASSERT_TRUE(first && first->said && first->said->declared);
  EXPECT_EQ(first->said->key, "agg/x");
  // C's matching subscribers need no second declaration and C's undeclaration no withdrawal
  // while A's stays; handled in order, so the token is what B hears next.
  ASSERT_TRUE(c->send_frame(
      {declare(declaration(Kind::Subscriber, 1, "agg/**")), declare(undeclaration(Kind::Subscriber, 1)),
       declare(declaration(Kind::Subscriber, 2, "agg/**")), declare(declaration(Kind::Token, 5, "agg/t"))}));
  auto next = next_declare(*b);
  ASSERT_TRUE(next && next->said);
  EXPECT_EQ(next->said->kind, Kind::Token);
  EXPECT_TRUE(next->said->declared);
  // Both clients vanish: the aggregated subscriber and the token are withdrawn, once each.
  a->close();
  c->close();
  std::vector<std::pair<Kind, std::uint32_t>> withdrawn;
  for (int i = 0; i < 2; ++i) {
    auto r = next_declare(*b);
    ASSERT_TRUE(r && r->said) << "missing withdrawal " << i;
    EXPECT_FALSE(r->said->declared);
    withdrawn.emplace_back(r->said->kind, r->said->id);
  }
  std::sort(withdrawn.begin(), withdrawn.end());
  EXPECT_EQ(withdrawn, (std::vector<std::pair<Kind, std::uint32_t>>{{Kind::Subscriber, first->said->id},
                                                                    {Kind::Token, next->said->id}}));
  EXPECT_FALSE(b->receive_network(std::chrono::milliseconds(200)).has_value());
}

// An interest closed with its Final hears of nothing more; one still open does.
TEST_F(Relay, FinalizedInterestStopsLaterDeclarations) {
  auto a = client();
  auto b = client();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(b->send_frame({interest_for(Kind::Subscriber, 2, proto::InterestMode::Future, false, "fin/**"),
                             interest_for(Kind::Token, 3, proto::InterestMode::Future, false, "fin/**")}));
  proto::Interest final_sub;
  final_sub.id = 2;
  final_sub.mode = proto::InterestMode::Final;
  ASSERT_TRUE(b->send_frame({final_sub}));
  settle(*b);
  // In one frame: handled in order, so the token comes through only after the subscriber was passed over.
  ASSERT_TRUE(a->send_frame(
      {declare(declaration(Kind::Subscriber, 1, "fin/s")), declare(declaration(Kind::Token, 1, "fin/t"))}));
  auto next = next_declare(*b);
  ASSERT_TRUE(next && next->said);
  EXPECT_EQ(next->said->kind, Kind::Token);
  EXPECT_EQ(next->said->key, "fin/t");
}

// The same through a client session of our own layer: its subscriber, declared after the
// pico-style interest, is announced, fed and withdrawn when dropped.
TEST_F(Relay, OwnClientSessionSubscriberReachesAnInterestedPublisher) {
  auto b = client();
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->send_frame({interest_for(Kind::Subscriber, 4, proto::InterestMode::CurrentFuture, true, "own/x")}));
  auto fin = next_declare(*b);
  ASSERT_TRUE(fin && fin->final);
  auto a = open_session(connect_config(port_, "client"));
  Inbox<GotSample> got;
  std::optional<Said> told;
  {
    auto sub = a.declare_subscriber(
        zenoh::KeyExpr("own/*"), [&](const zenoh::Sample& s) { got.push(record(s)); }, [] {});
    auto r = next_declare(*b);
    ASSERT_TRUE(r && r->said && r->said->declared);
    EXPECT_EQ(r->said->key, "own/x");
    told = r->said;
    proto::Push push;
    push.key = key("own/x");
    proto::Put put;
    put.payload = {'h', 'i'};
    push.body = put;
    ASSERT_TRUE(b->send_frame({push}));
    ASSERT_TRUE(eventually([&] { return got.size() == 1; }));
    EXPECT_EQ(got.items()[0].key, "own/x");
    EXPECT_EQ(got.items()[0].payload, "hi");
  }
  auto gone = next_declare(*b);
  ASSERT_TRUE(gone && gone->said);
  EXPECT_FALSE(gone->said->declared);
  EXPECT_EQ(gone->said->id, told->id);
}

}  // namespace
