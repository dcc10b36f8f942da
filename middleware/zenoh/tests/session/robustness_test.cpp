// Broken or hostile input on one link closes that link with one line on
// standard error and leaves the session and its other links working; a
// silent peer is dropped after its lease; a peer that keeps talking is kept;
// callbacks that throw for every sample write bounded lines.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "qz_bounded_log/bounded_log.hpp"
#include "qz_test_support/flood.hpp"
#include "raw_peer.hpp"
#include "test_support.hpp"

using namespace qz_test;

namespace {

int next_port() {
  static int port = 17747;
  return port++;
}

struct BadInput {
  const char* name;
  std::string batch_hex;  // sent after the handshake, length prefix included
};

class BadInputs : public ::testing::TestWithParam<BadInput> {
 protected:
  void SetUp() override {
    port_ = next_port();
    server_.emplace(open_session(listen_config(port_, "peer")));
    queryable_.emplace(declare_health_check(*server_));
  }
  bool server_answers() {
    auto client = open_session(connect_config(port_));
    std::atomic<int> replies{0};
    std::atomic<bool> done{false};
    for (int i = 0; i < 50 && replies.load() == 0; ++i) {
      done = false;
      client.get(
          zenoh::KeyExpr("health/check"), "", [&](const zenoh::Reply& r) { replies += r.is_ok(); },
          [&] { done = true; });
      eventually([&] { return done.load(); });
    }
    return replies.load() > 0;
  }
  int port_ = 0;
  std::optional<zenoh::Session> server_;
  std::optional<zenoh::Queryable<void>> queryable_;
};

TEST_P(BadInputs, OffendingLinkClosedOthersUnharmed) {
  RawPeer bystander(port_);
  ASSERT_TRUE(bystander.handshake());
  RawPeer offender(port_);
  ASSERT_TRUE(offender.handshake());
  ASSERT_TRUE(offender.send_raw(hex(GetParam().batch_hex)));
  EXPECT_TRUE(offender.wait_closed());

  // The other raw session still gets answers, and so does a new one.
  proto::Request req;
  req.id = 7;
  req.key = proto::WireExpr{0, "health/check", proto::Mapping::Receiver};
  ASSERT_TRUE(bystander.send_frame({req}));
  bool replied = false, finished = false;
  while (!finished) {
    auto m = bystander.receive_network();
    ASSERT_TRUE(m.has_value()) << "bystander link was harmed";
    replied |= std::holds_alternative<proto::Response>(*m);
    finished = std::holds_alternative<proto::ResponseFinal>(*m);
  }
  EXPECT_TRUE(replied);
  EXPECT_TRUE(server_answers());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputs,
                         ::testing::Values(
                             // Not a transport message at all.
                             BadInput{"UnknownTransportMessage", "0300ffffff"},
                             // FRAME whose body holds an id no layer knows.
                             BadInput{"UnknownNetworkMessage", "0300250010"},
                             // FRAME SN as a varint longer than 9 bytes.
                             BadInput{"OverlongVarint", "0c0025ffffffffffffffffffff01"},
                             // FRAME SN beyond the negotiated 32 bits.
                             BadInput{"SnOutOfRange", "08002580808080808001"},
                             // Length prefix above the negotiated batch size (2048).
                             BadInput{"OversizeBatchLength", "ffff25"},
                             // PUSH cut short inside its key.
                             BadInput{"TruncatedPush", "070025007d000c6465"},
                             // PUSH with an unknown mandatory extension 0x3b (what a reference peer refuses).
                             BadInput{"UnknownMandatoryExtension", "16002508bd000c64656d6f2f7a70742f6261643b01010101"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lease, SilentPeerIsDroppedAfterItsLease) {
  const int port = next_port();
  auto server = open_session(listen_config(port));
  RawPeer silent(port);
  ASSERT_TRUE(silent.handshake(/*lease_ms=*/400));
  // Keep-alives come from the server; nothing goes back.
  EXPECT_TRUE(silent.wait_closed(std::chrono::seconds(5)));
}

TEST(Lease, PeerSendingKeepAlivesIsKept) {
  const int port = next_port();
  auto server = open_session(listen_config(port));
  RawPeer chatty(port);
  ASSERT_TRUE(chatty.handshake(/*lease_ms=*/400));
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(chatty.send(proto::KeepAlive{}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Still served after three leases' worth of time.
  proto::Request req;
  req.id = 1;
  req.key = proto::WireExpr{0, "any/key", proto::Mapping::Receiver};
  ASSERT_TRUE(chatty.send_frame({req}));
  std::optional<proto::NetworkMessage> m;
  do {
    m = chatty.receive_network();
  } while (m && !std::holds_alternative<proto::ResponseFinal>(*m));
  EXPECT_TRUE(m.has_value());
}

// A callback that outlasts the lease holds up the link's reading, not the remote: the
// keep-alives it sent meanwhile are read afterwards and the link stays.
TEST(Lease, CallbackLongerThanTheLeaseKeepsAHealthyPeer) {
  const int port = next_port();
  auto server = open_session(listen_config(port));
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false;
  auto q = server.declare_queryable(
      zenoh::KeyExpr("slow/q"),
      [&](const zenoh::Query& query) {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        query.reply(zenoh::KeyExpr("slow/q"), zenoh::Bytes("late"));
      },
      [] {});
  RawPeer peer(port);
  ASSERT_TRUE(peer.handshake(/*lease_ms=*/400));
  proto::Request req;
  req.id = 1;
  req.key = proto::WireExpr{0, "slow/q", proto::Mapping::Receiver};
  ASSERT_TRUE(peer.send_frame({req}));
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return entered; }));
  }
  // Three leases' worth of keep-alives while the callback holds the reader.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(peer.send(proto::KeepAlive{}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  std::vector<std::string> got;
  while (auto t = peer.receive()) {
    if (std::holds_alternative<proto::Close>(*t)) {
      got.push_back("close");
      break;
    }
    if (auto* f = std::get_if<proto::Frame>(&*t)) {
      for (auto& n : f->messages) {
        if (std::holds_alternative<proto::Response>(n)) got.push_back("reply");
        if (std::holds_alternative<proto::ResponseFinal>(n)) got.push_back("final");
      }
    }
    if (!got.empty() && got.back() == "final") break;
  }
  EXPECT_EQ(got, (std::vector<std::string>{"reply", "final"}));
}

// A querier that vanished before the answer is no error of the replier's.
TEST(VanishedQuerier, LateRepliesAreDroppedQuietly) {
  const int port = next_port();
  auto server = open_session(listen_config(port));
  std::mutex m;
  std::optional<zenoh::Query> kept;
  auto q = server.declare_queryable(
      zenoh::KeyExpr("vanish/q"),
      [&](const zenoh::Query& query) {
        std::lock_guard lock(m);
        kept.emplace(query.clone());
      },
      [] {});
  RawPeer querier(port);
  ASSERT_TRUE(querier.handshake());
  proto::Request req;
  req.id = 1;
  req.key = proto::WireExpr{0, "vanish/q", proto::Mapping::Receiver};
  proto::Declare probe_target;  // lets the test see when the server has let the querier go
  probe_target.body = proto::DeclareQueryable{1, proto::WireExpr{0, "vanish/probe", proto::Mapping::Receiver}, {}};
  ASSERT_TRUE(querier.send_frame({probe_target, req}));
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(m);
    return kept.has_value();
  }));
  querier.close();
  // A get waiting for the vanished querier's queryable ends when its link is gone.
  std::atomic<bool> probe_done{false};
  zenoh::Session::GetOptions o;
  o.timeout_ms = 60'000;
  server.get(
      zenoh::KeyExpr("vanish/probe"), "", [](const zenoh::Reply&) {}, [&] { probe_done = true; }, std::move(o));
  ASSERT_TRUE(eventually([&] { return probe_done.load(); }));
  std::lock_guard lock(m);
  EXPECT_NO_THROW(kept->reply(zenoh::KeyExpr("vanish/q"), zenoh::Bytes("too late")));
  EXPECT_NO_THROW(kept->reply_err(zenoh::Bytes("too late")));
  EXPECT_NO_THROW(kept.reset());  // its final goes nowhere either
}

TEST(Lease, ServerKeepsAnIdleLinkAlive) {
  const int port = next_port();
  auto server = open_session(listen_config(port));
  RawPeer idle(port);
  ASSERT_TRUE(idle.handshake());
  // With its 10 s lease the server must send something every 2.5 s or so.
  const auto start = std::chrono::steady_clock::now();
  bool keep_alive = false;
  while (!keep_alive && std::chrono::steady_clock::now() - start < std::chrono::seconds(6)) {
    auto m = idle.receive(std::chrono::seconds(6));
    keep_alive = m && std::holds_alternative<proto::KeepAlive>(*m);
  }
  EXPECT_TRUE(keep_alive);
}

TEST(Open, PortTakenFailsWithTheBindingsMessage) {
  const int port = next_port();
  auto first = open_session(listen_config(port));
  try {
    auto second = open_session(listen_config(port));
    FAIL() << "second listener on the same port opened";
  } catch (const zenoh::ZException& e) {
    EXPECT_STREQ(e.what(), "Failed to open session(Error code: -128 )");
  }
  zenoh::ZResult err = Z_OK;
  auto third = zenoh::Session::open(zenoh::Config::from_str(listen_config(port)), {}, &err);
  EXPECT_NE(err, Z_OK);
  EXPECT_TRUE(third.is_closed());
}

TEST(Open, ClientWithNoReachableRouterFails) {
  const int port = next_port();  // nobody listens here
  zenoh::ZResult err = Z_OK;
  auto s = zenoh::Session::open(zenoh::Config::from_str(connect_config(port, "client")), {}, &err);
  EXPECT_NE(err, Z_OK);
}

TEST(Open, PeerKeepsTryingUntilItsPeerAppears) {
  const int port = next_port();
  auto connector = open_session(connect_config(port, "peer"));  // nothing there yet: opens anyway
  Inbox<std::string> got;
  auto listener = open_session(listen_config(port));
  auto sub = listener.declare_subscriber(
      zenoh::KeyExpr("retry/k"), [&](const zenoh::Sample& s) { got.push(s.get_payload().as_string()); }, [] {});
  EXPECT_TRUE(retry_until([&] { connector.put(zenoh::KeyExpr("retry/k"), zenoh::Bytes("x")); },
                          [&] { return got.size() > 0; }, std::chrono::seconds(8)));
}

// A peer's samples make a callback throw every time: a few lines a second,
// then one summary with the count of the rest. No other test of this process
// has a callback throw, so the layer's callback log starts fresh here.
TEST(CallbackFailures, AFloodOfThrowingCallsWritesBoundedLines) {
  const int port = next_port();
  auto hub = open_session(listen_config(port));
  std::atomic<bool> throwing{false};
  std::atomic<int> calls{0};
  auto sub = hub.declare_subscriber(
      zenoh::KeyExpr("throw/flood"),
      [&](const zenoh::Sample&) {
        calls++;
        if (throwing) throw std::runtime_error("boom");
      },
      [] {});
  auto c = open_session(connect_config(port));
  ASSERT_TRUE(retry_until([&] { c.put(zenoh::KeyExpr("throw/flood"), zenoh::Bytes("x")); }, [&] { return calls > 0; }));
  const int before = calls.load();
  throwing = true;
  const qz_test_support::Flood flood{.sent = 500,
                                     .line = "[zenoh] subscriber callback raised: boom",
                                     .summary = "[zenoh] {} more callback exceptions in the last 10 s"};
  ::testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < flood.sent; ++i) c.put(zenoh::KeyExpr("throw/flood"), zenoh::Bytes("x"));
  const bool all_called = eventually([&] { return calls.load() == before + flood.sent; });
  const auto lasted = std::chrono::steady_clock::now() - start;
  qz_bounded_log::flush_due(qz_bounded_log::Clock::now() + std::chrono::seconds(10));
  const std::string written = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(all_called) << calls.load() - before << " of " << flood.sent;
  EXPECT_EQ(qz_test_support::check_flood(written, flood, lasted), "");
}

}  // namespace
