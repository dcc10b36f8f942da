// Queries between two sessions over loopback: payload and parameters, error
// replies, several replies, complete and incomplete queryables, queries that
// nobody answers, replies sent later from another thread, and timeouts.
#include <gtest/gtest.h>

#include <atomic>

#include "test_support.hpp"

using namespace qz_test;

namespace {

// One reply flattened into strings. For an error reply, ok is false, key is empty, and payload and
// encoding come from the error.
struct GotReply {
  bool ok;
  std::string key;
  std::string payload;
  std::string encoding;
};

/// Collects one get's replies and tells when its drop callback ran.
struct GetRecorder {
  // Replies arrive here in the order the reply callback receives them.
  Inbox<GotReply> replies;
  // Counts runs of the drop callback; a get that ended properly leaves this at exactly 1.
  std::atomic<int> drops{0};

  // The lambda captures this, so the recorder must outlive every callback of the get it was handed
  // to.
  auto on_reply() {
    return [this](const zenoh::Reply& r) {
      if (r.is_ok())
        replies.push({true, std::string(r.get_ok().get_keyexpr().as_string_view()),
                      r.get_ok().get_payload().as_string(), r.get_ok().get_encoding().as_string()});
      else
        replies.push({false, "", r.get_err().get_payload().as_string(), r.get_err().get_encoding().as_string()});
    };
  }
  auto on_drop() {
    return [this] { drops.fetch_add(1); };
  }
  // A get is over once its drop callback has run, whether it got replies or not.
  bool finished() const { return drops.load() > 0; }
};

class Queries : public ::testing::TestWithParam<std::string> {
 protected:
  // Process-wide counter starting at 17547. Each test's SetUp takes the next port, so no two tests
  // share a listener.
  static int next_port() {
    static int port = 17547;
    return port++;
  }
  // The server always listens as a peer. The client connects in the mode given by the suite
  // parameter, "client" or "peer".
  void SetUp() override {
    const int port = next_port();
    server_.emplace(open_session(listen_config(port, "peer")));
    client_.emplace(open_session(connect_config(port, GetParam())));
  }
  /// Gets until the reply set is non-empty (the queryable's declaration travels
  /// asynchronously); returns the recorder of the last, finished attempt.
  std::unique_ptr<GetRecorder> get_until_answered(const std::string& key, const std::string& params,
                                                  const std::function<zenoh::Session::GetOptions()>& options) {
    // Makes up to 100 attempts, each with a fresh recorder and a fresh GetOptions from options().
    // A finished get with no replies means the queryable's declaration has not reached the client
    // yet, so it waits 20 ms and tries again.
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto rec = std::make_unique<GetRecorder>();
      client_->get(zenoh::KeyExpr(key), params, rec->on_reply(), rec->on_drop(), options());
      // If the get never finishes within eventually's wait, that unfinished recorder is returned,
      // so the caller's size or drop assertions fail on it.
      if (!eventually([&] { return rec->finished(); })) return rec;
      if (rec->replies.size() > 0) return rec;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After 100 empty attempts (at least 2 s of sleeping) the result is an empty recorder, so the
    // callers' size assertions fail.
    return std::make_unique<GetRecorder>();
  }
  std::optional<zenoh::Session> server_;
  std::optional<zenoh::Session> client_;
};

// The queryable records what arrived as "parameters|payload|encoding" and answers with "re:" plus
// the payload. For payload "ping", the expected reply is "re:ping" and the expected record is
// "a=1;b=2|ping|text/plain".
TEST_P(Queries, ReplyCarriesPayloadParametersAndEncoding) {
  Inbox<std::string> seen;
  auto q = server_->declare_queryable(
      zenoh::KeyExpr("svc/echo/*"),
      [&](const zenoh::Query& query) {
        auto payload = query.get_payload();
        seen.push(std::string(query.get_parameters()) + "|" + (payload ? payload->get().as_string() : "<none>") + "|" +
                  (query.get_encoding() ? query.get_encoding()->get().as_string() : "<none>"));
        zenoh::Query::ReplyOptions opts;
        opts.encoding = zenoh::Encoding("application/protobuf");
        query.reply(zenoh::KeyExpr(query.get_keyexpr().as_string_view()),
                    zenoh::Bytes("re:" + (payload ? payload->get().as_string() : "")), std::move(opts));
      },
      [] {});
  auto rec = get_until_answered("svc/echo/x", "a=1;b=2", [] {
    zenoh::Session::GetOptions o;
    o.payload = zenoh::Bytes("ping");
    o.encoding = zenoh::Encoding("text/plain");
    return o;
  });
  ASSERT_EQ(rec->replies.size(), 1u);
  const auto r = rec->replies.items().front();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.key, "svc/echo/x");
  EXPECT_EQ(r.payload, "re:ping");
  EXPECT_EQ(r.encoding, "application/protobuf");
  EXPECT_EQ(seen.items().back(), "a=1;b=2|ping|text/plain");
  EXPECT_EQ(rec->drops.load(), 1);
}

// A get with default options sends no payload, so get_payload() returns an empty optional.
TEST_P(Queries, QueryWithoutPayloadHasNone) {
  Inbox<bool> has_payload;
  auto q = server_->declare_queryable(
      zenoh::KeyExpr("svc/nopayload"),
      [&](const zenoh::Query& query) {
        // The reply is sent regardless, so get_until_answered stops after one attempt with one
        // reply.
        has_payload.push(query.get_payload().has_value());
        query.reply(zenoh::KeyExpr("svc/nopayload"), zenoh::Bytes("ok"));
      },
      [] {});
  auto rec = get_until_answered("svc/nopayload", "", [] { return zenoh::Session::GetOptions{}; });
  ASSERT_EQ(rec->replies.size(), 1u);
  EXPECT_FALSE(has_payload.items().back());
}

TEST_P(Queries, ErrorReplyAndSeveralReplies) {
  auto err_q = server_->declare_queryable(
      zenoh::KeyExpr("svc/fail"),
      [](const zenoh::Query& query) {
        // The error reply carries its own encoding, which the recorder reads through get_err().
        zenoh::Query::ReplyErrOptions o;
        o.encoding = zenoh::Encoding("text/plain");
        query.reply_err(zenoh::Bytes("nope"), std::move(o));
      },
      [] {});
  auto multi_q = server_->declare_queryable(
      zenoh::KeyExpr("svc/many/**"),
      [](const zenoh::Query& query) {
        // Three replies to one query. The test expects them in this sending order and a single
        // drop afterwards.
        for (const char* k : {"svc/many/a", "svc/many/b", "svc/many/c"})
          query.reply(zenoh::KeyExpr(k), zenoh::Bytes(k));
      },
      [] {});
  auto err = get_until_answered("svc/fail", "", [] { return zenoh::Session::GetOptions{}; });
  ASSERT_EQ(err->replies.size(), 1u);
  EXPECT_FALSE(err->replies.items()[0].ok);
  EXPECT_EQ(err->replies.items()[0].payload, "nope");
  EXPECT_EQ(err->replies.items()[0].encoding, "text/plain");

  auto many = get_until_answered("svc/many/**", "", [] { return zenoh::Session::GetOptions{}; });
  ASSERT_EQ(many->replies.size(), 3u);
  std::vector<std::string> keys;
  for (const auto& r : many->replies.items()) keys.push_back(r.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"svc/many/a", "svc/many/b", "svc/many/c"}));
  EXPECT_EQ(many->drops.load(), 1);
}

// Target AllComplete reaches only queryables declared complete that cover the key.
TEST_P(Queries, CompleteAndIncompleteQueryables) {
  // Builds a handler that replies with the given tag on the query's own key, so each reply shows
  // which queryable answered.
  auto reply_with = [](const char* tag) {
    return
        [tag](const zenoh::Query& q) { q.reply(zenoh::KeyExpr(q.get_keyexpr().as_string_view()), zenoh::Bytes(tag)); };
  };
  zenoh::Session::QueryableOptions complete;
  complete.complete = true;
  auto full = server_->declare_queryable(
      zenoh::KeyExpr("store/**"), reply_with("complete"), [] {}, std::move(complete));
  auto partial = server_->declare_queryable(zenoh::KeyExpr("store/a"), reply_with("partial"), [] {});

  auto all = get_until_answered("store/a", "", [] { return zenoh::Session::GetOptions{}; });
  // Both declarations must have arrived for the default target to reach both.
  for (int i = 0; i < 50 && all->replies.size() < 2; ++i)
    all = get_until_answered("store/a", "", [] { return zenoh::Session::GetOptions{}; });
  ASSERT_EQ(all->replies.size(), 2u);

  auto only_complete = get_until_answered("store/a", "", [] {
    zenoh::Session::GetOptions o;
    o.target = Z_QUERY_TARGET_ALL_COMPLETE;
    return o;
  });
  ASSERT_EQ(only_complete->replies.size(), 1u);
  EXPECT_EQ(only_complete->replies.items()[0].payload, "complete");
}

// Nothing matches "nobody/home", so the drop callback runs with no replies.
TEST_P(Queries, UnansweredQueryEndsPromptly) {
  GetRecorder rec;
  client_->get(zenoh::KeyExpr("nobody/home"), "", rec.on_reply(), rec.on_drop());
  ASSERT_TRUE(eventually([&] { return rec.finished(); }));
  EXPECT_EQ(rec.replies.size(), 0u);
  // The second check after 50 ms shows that drop does not run a second time.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(rec.drops.load(), 1);
}

// A queryable may keep the query and answer from another thread; the querier's
// get ends only once that last handle is gone.
TEST_P(Queries, DeferredReplyFromAnotherThread) {
  // The handler runs on a session thread and the replying thread reads kept later, so both sides
  // take m.
  std::mutex m;
  std::vector<zenoh::Query> kept;
  auto q = server_->declare_queryable(
      zenoh::KeyExpr("svc/later"),
      [&](const zenoh::Query& query) {
        std::lock_guard lock(m);
        kept.push_back(query.clone());
      },
      [] {});
  std::unique_ptr<GetRecorder> rec;
  // Repeats the get until a query has been kept. rec is replaced on each attempt, so only the last
  // get's recorder is checked.
  ASSERT_TRUE(retry_until(
      [&] {
        rec = std::make_unique<GetRecorder>();
        client_->get(zenoh::KeyExpr("svc/later"), "", rec->on_reply(), rec->on_drop());
      },
      [&] {
        std::lock_guard lock(m);
        return !kept.empty();
      }));
  // The get stays open while a clone of its query is held.
  EXPECT_FALSE(rec->finished());
  std::thread([&] {
    std::lock_guard lock(m);
    // Each kept query gets a reply; clearing the vector releases the last handles, which is what
    // lets the get end.
    for (auto& k : kept) k.reply(zenoh::KeyExpr("svc/later"), zenoh::Bytes("late"));
    kept.clear();
  }).join();
  ASSERT_TRUE(eventually([&] { return rec->finished(); }));
  ASSERT_GE(rec->replies.size(), 1u);
  EXPECT_EQ(rec->replies.items().back().payload, "late");
}

// A queryable that never lets go of a query: the get ends at its timeout.
TEST_P(Queries, TimeoutEndsAGetThatIsNeverFinished) {
  std::mutex m;
  std::vector<zenoh::Query> hoard;
  auto q = server_->declare_queryable(
      zenoh::KeyExpr("svc/hoard"),
      [&](const zenoh::Query& query) {
        std::lock_guard lock(m);
        hoard.push_back(query.clone());
      },
      [] {});
  // Every attempt's recorder is kept alive, since each of these gets may still call back until its
  // 300 ms timeout.
  std::vector<std::unique_ptr<GetRecorder>> recs;
  ASSERT_TRUE(retry_until(
      [&] {
        recs.push_back(std::make_unique<GetRecorder>());
        zenoh::Session::GetOptions o;
        o.timeout_ms = 300;
        client_->get(zenoh::KeyExpr("svc/hoard"), "", recs.back()->on_reply(), recs.back()->on_drop(), std::move(o));
      },
      [&] {
        std::lock_guard lock(m);
        return !hoard.empty();
      }));
  // Every get ends through its timeout, even though hoard still holds clones of the queries.
  for (auto& r : recs) ASSERT_TRUE(eventually([&] { return r->finished(); })) << "get never ended";
  for (auto& r : recs) EXPECT_EQ(r->drops.load(), 1);
  // Replying after the timeout reaches nobody and harms nothing.
  std::lock_guard lock(m);
  for (auto& k : hoard) k.reply(zenoh::KeyExpr("svc/hoard"), zenoh::Bytes("too late"));
  hoard.clear();
}

// Names the instances ClientToPeer and PeerToPeer after the client's mode.
INSTANTIATE_TEST_SUITE_P(Modes, Queries, ::testing::Values("client", "peer"),
                         [](const auto& info) { return info.param == "client" ? "ClientToPeer" : "PeerToPeer"; });

// Within one session, a get reaches the session's own queryables on the caller's thread.
TEST(LocalQueries, ReachOwnQueryableAndRefuseForeignReplyKeys) {
  // A lone peer with multicast scouting off, so the get can only reach this session's own
  // queryable.
  auto s = open_session(R"({"mode":"peer","scouting":{"multicast":{"enabled":false}}})");
  std::string failure;
  auto q = s.declare_queryable(
      zenoh::KeyExpr("local/q"),
      [&](const zenoh::Query& query) {
        // A reply on "elsewhere/k", which does not match the query's key "local/q", throws
        // ZException. Its message is kept and checked below.
        try {
          query.reply(zenoh::KeyExpr("elsewhere/k"), zenoh::Bytes("x"));
        } catch (const zenoh::ZException& e) {
          failure = e.what();
        }
        query.reply(zenoh::KeyExpr("local/q"), zenoh::Bytes("mine"));
      },
      [] {});
  GetRecorder rec;
  s.get(zenoh::KeyExpr("local/q"), "", rec.on_reply(), rec.on_drop());
  // The local queryable has already run and the get has been dropped by the time get returns.
  EXPECT_TRUE(rec.finished());  // synchronous: nothing left to wait for
  ASSERT_EQ(rec.replies.size(), 1u);
  EXPECT_EQ(rec.replies.items()[0].payload, "mine");
  EXPECT_EQ(failure, "Failed to send reply(Error code: -1 )");
}

}  // namespace
