// Publications between two sessions over loopback: both directions, wildcards,
// late declarations, deletes and a payload large enough to be fragmented.
#include <gtest/gtest.h>

#include "test_support.hpp"

using namespace qz_test;

namespace {

// A listener mode and a connector mode for the session pair. The name becomes the suffix of each
// instantiated test.
struct Topology {
  const char* name;
  std::string listener_mode;
  std::string connector_mode;
};

class PubSub : public ::testing::TestWithParam<Topology> {
 protected:
  // Ports are handed out in sequence from 17447, one per test instance.
  static int next_port() {
    static int port = 17447;
    return port++;
  }
  void SetUp() override {
    const int port = next_port();
    // The listener is opened first so the connector has an endpoint to reach.
    listener_.emplace(open_session(listen_config(port, GetParam().listener_mode)));
    connector_.emplace(open_session(connect_config(port, GetParam().connector_mode)));
  }
  std::optional<zenoh::Session> listener_;
  std::optional<zenoh::Session> connector_;
};

// Each direction: a subscriber on one side sees puts from the other.
TEST_P(PubSub, SamplesFlowBothWaysWithWildcards) {
  Inbox<GotSample> on_listener, on_connector;
  auto sub_l = listener_->declare_subscriber(
      zenoh::KeyExpr("demo/a/**"), [&](const zenoh::Sample& s) { on_listener.push(record(s)); }, [] {});
  auto sub_c = connector_->declare_subscriber(
      zenoh::KeyExpr("demo/*/x"), [&](const zenoh::Sample& s) { on_connector.push(record(s)); }, [] {});

  // The put is retried because the link and the remote declaration may not be in place on the
  // first attempt.
  ASSERT_TRUE(retry_until([&] { connector_->put(zenoh::KeyExpr("demo/a/b/c"), zenoh::Bytes("to-listener")); },
                          [&] { return on_listener.size() > 0; }));
  ASSERT_TRUE(retry_until([&] { listener_->put(zenoh::KeyExpr("demo/q/x"), zenoh::Bytes("to-connector")); },
                          [&] { return on_connector.size() > 0; }));
  // Keys outside the subscriptions go nowhere, also not to the local subscriber.
  connector_->put(zenoh::KeyExpr("demo/b/c"), zenoh::Bytes("nobody"));
  listener_->put(zenoh::KeyExpr("demo/q/y"), zenoh::Bytes("nobody"));
  // A final marker put after the misses: ordering per link tells us they were not delivered.
  const auto before = on_listener.size();
  // The marker travels on the same link as the miss, so once it arrives, an earlier "nobody"
  // sample would already be in the inbox.
  connector_->put(zenoh::KeyExpr("demo/a/end"), zenoh::Bytes("end"));
  ASSERT_TRUE(eventually([&] { return on_listener.size() > before; }));

  for (const auto& s : on_listener.items()) EXPECT_NE(s.payload, "nobody");
  for (const auto& s : on_connector.items()) EXPECT_NE(s.payload, "nobody");
  EXPECT_EQ(on_listener.items().front().key, "demo/a/b/c");
  EXPECT_EQ(on_listener.items().front().payload, "to-listener");
  EXPECT_EQ(on_listener.items().back().key, "demo/a/end");
  EXPECT_EQ(on_connector.items().front().key, "demo/q/x");
}

// A subscriber declared after the session is established still gets data, and
// after undeclaring it gets nothing more.
TEST_P(PubSub, LateDeclarationAndUndeclaration) {
  Inbox<GotSample> got;
  auto pub = connector_->declare_publisher(zenoh::KeyExpr("late/key"));
  // The publisher exists before any matching subscriber. The pause lets the session settle so the
  // subscriber below is declared late.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::optional<zenoh::Subscriber<void>> sub;
  sub.emplace(listener_->declare_subscriber(
      zenoh::KeyExpr("late/**"), [&](const zenoh::Sample& s) { got.push(record(s)); }, [] {}));
  ASSERT_TRUE(retry_until([&] { pub.put(zenoh::Bytes("one")); }, [&] { return got.size() > 0; }));
  sub.reset();
  const auto seen = got.size();
  pub.put(zenoh::Bytes("after"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // After the undeclare and a 100 ms wait, the count must not have grown.
  EXPECT_EQ(got.size(), seen);
}

// allowed_destination limits a publisher to its own session or to remote ones;
// a final put from the other side, on the same link, orders the checks.
TEST_P(PubSub, PublisherDestinationLocality) {
  Inbox<GotSample> local, remote;
  auto sub_local = connector_->declare_subscriber(
      zenoh::KeyExpr("where/**"), [&](const zenoh::Sample& s) { local.push(record(s)); }, [] {});
  auto sub_remote = listener_->declare_subscriber(
      zenoh::KeyExpr("where/**"), [&](const zenoh::Sample& s) { remote.push(record(s)); }, [] {});
  // Builds default publisher options with only allowed_destination changed.
  auto options_for = [](zenoh::Locality locality) {
    auto options = zenoh::Session::PublisherOptions::create_default();
    options.allowed_destination = locality;
    return options;
  };
  // The remote-only publisher must reach the listener's subscriber and skip the connector's own.
  // The session-local one must do the reverse.
  auto to_remote = connector_->declare_publisher(zenoh::KeyExpr("where/remote"), options_for(ZC_LOCALITY_REMOTE));
  auto to_local = connector_->declare_publisher(zenoh::KeyExpr("where/local"), options_for(ZC_LOCALITY_SESSION_LOCAL));
  ASSERT_TRUE(retry_until([&] { to_remote.put(zenoh::Bytes("r")); }, [&] { return remote.size() > 0; }));
  to_local.put(zenoh::Bytes("l"));
  ASSERT_TRUE(eventually([&] { return local.size() > 0; }));
  const auto before = remote.size();
  // A plain put goes to both sides. Its arrival at the listener comes after the local-only put on
  // the same link, so any leaked "where/local" sample would already be recorded.
  connector_->put(zenoh::KeyExpr("where/end"), zenoh::Bytes("end"));
  ASSERT_TRUE(eventually([&] { return remote.size() > before; }));

  for (const auto& s : local.items()) EXPECT_NE(s.key, "where/remote");
  for (const auto& s : remote.items()) EXPECT_NE(s.key, "where/local");
  EXPECT_EQ(local.items().front().key, "where/local");
}

// Encoding, attachment and delete travel with the sample.
TEST_P(PubSub, SampleMetadataAndDelete) {
  Inbox<GotSample> got;
  Inbox<std::string> attachments;
  auto sub = listener_->declare_subscriber(
      zenoh::KeyExpr("meta/k"),
      [&](const zenoh::Sample& s) {
        got.push(record(s));
        if (auto a = s.get_attachment()) attachments.push(a->get().as_string());
      },
      [] {});
  ASSERT_TRUE(retry_until(
      [&] {
        // The options are rebuilt on every retry because each put consumes them by move.
        zenoh::Session::PutOptions opts;
        opts.encoding = zenoh::Encoding("text/plain");
        opts.attachment = zenoh::Bytes("cafe");
        connector_->put(zenoh::KeyExpr("meta/k"), zenoh::Bytes("v"), std::move(opts));
      },
      [&] { return got.size() > 0; }));
  // delete_resource reaches the subscriber as a sample of kind DELETE, which the wait below looks
  // for.
  connector_->delete_resource(zenoh::KeyExpr("meta/k"));
  ASSERT_TRUE(eventually([&] {
    for (const auto& s : got.items())
      if (s.kind == Z_SAMPLE_KIND_DELETE) return true;
    return false;
  }));
  // The first sample is the put, which carries the encoding and the attachment.
  const auto first = got.items().front();
  EXPECT_EQ(first.kind, Z_SAMPLE_KIND_PUT);
  EXPECT_EQ(first.encoding, "text/plain");
  EXPECT_EQ(attachments.items().front(), "cafe");
}

// A 1 MiB payload is cut into fragments and arrives whole, byte for byte.
TEST_P(PubSub, OneMebibytePayloadArrivesWhole) {
  std::string big(1 << 20, '\0');
  // Each byte comes from its index as (i * 131) ^ (i >> 8), cut to a char: i = 1 gives 131.
  // Reordered or lost fragments change the content, which a uniform fill would hide.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) ^ (i >> 8));
  Inbox<std::string> got;
  auto sub = listener_->declare_subscriber(
      zenoh::KeyExpr("big/k"), [&](const zenoh::Sample& s) { got.push(s.get_payload().as_string()); }, [] {});
  auto pub = connector_->declare_publisher(zenoh::KeyExpr("big/k"));
  ASSERT_TRUE(
      retry_until([&] { pub.put(zenoh::Bytes(big)); }, [&] { return got.size() > 0; }, std::chrono::seconds(10)));
  EXPECT_EQ(got.items().front().size(), big.size());
  // After the size check, a full comparison confirms the payload byte for byte.
  EXPECT_TRUE(got.items().front() == big);
}

// Every PubSub test runs once with a client connecting to a peer and once between two peers.
INSTANTIATE_TEST_SUITE_P(Topologies, PubSub,
                         ::testing::Values(Topology{"ClientToPeer", "peer", "client"},
                                           Topology{"PeerToPeer", "peer", "peer"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The same exchange over IPv6 loopback, where the machine has it.
TEST(PubSubIpv6, ClientToPeerOverLoopbackV6) {
  // The port is fixed inside the JSON. Multicast scouting is off, so the sessions find each other
  // only through the explicit endpoint.
  const std::string listen =
      R"({"mode":"peer","listen":{"endpoints":["tcp/[::1]:17546"]},"scouting":{"multicast":{"enabled":false}}})";
  const std::string connect =
      R"({"mode":"client","connect":{"endpoints":["tcp/[::1]:17546"]},"scouting":{"multicast":{"enabled":false}}})";
  zenoh::ZResult err = Z_OK;
  // This open reports failure through err rather than throwing, so a machine without [::1] skips
  // the test instead of failing it.
  auto server = zenoh::Session::open(zenoh::Config::from_str(listen), {}, &err);
  if (err != Z_OK) GTEST_SKIP() << "no IPv6 loopback here";
  Inbox<std::string> got;
  auto sub = server.declare_subscriber(
      zenoh::KeyExpr("v6/k"), [&](const zenoh::Sample& s) { got.push(s.get_payload().as_string()); }, [] {});
  auto client = open_session(connect);
  ASSERT_TRUE(
      retry_until([&] { client.put(zenoh::KeyExpr("v6/k"), zenoh::Bytes("six")); }, [&] { return got.size() > 0; }));
  EXPECT_EQ(got.items().front(), "six");
}

}  // namespace
