#include "ZenohSession.hpp"

#include <exception>
#include <utility>

#include "ZenohSessionImpl.hpp"

namespace QzRos2Bridge {

namespace {

// Listens for TCP on the loopback address, port 7447, no multicast scouting,
// no mode (the library's default applies).
const std::string kBuiltInConfig =
    R"({"listen":{"endpoints":["tcp/127.0.0.1:7447"]},"scouting":{"multicast":{"enabled":false}}})";

zenoh::Config MakeConfig(const std::string& text) {
  if (text.empty()) return zenoh::Config::from_str(kBuiltInConfig);
  if (text.front() == '{') return zenoh::Config::from_str(text);
  return zenoh::Config::from_file(text);
}

}  // namespace

void SendReply(const zenoh::Query& query, const std::string& key, const std::string& bytes) {
  query.reply(zenoh::KeyExpr(key), zenoh::Bytes(bytes));
}

ZenohSession::ZenohSession() : impl_(std::make_unique<Impl>()) {}

ZenohSession::~ZenohSession() { Stop(); }

void ZenohSession::SetInfo(const qz_zenoh::BridgeInfo& info) {
  impl_->info.CopyFrom(info);
  impl_->key_prefix = "qz/" + info.bridge_id();
}

const std::string& ZenohSession::GetKeyPrefix() const {
  static const std::string kNoPrefix;
  return impl_->key_prefix ? *impl_->key_prefix : kNoPrefix;
}

void ZenohSession::SetCreatePublisherHandler(CreatePublisherHandler handler) {
  create_publisher_handler_ = std::move(handler);
}
void ZenohSession::SetRemovePublisherHandler(RemovePublisherHandler handler) {
  remove_publisher_handler_ = std::move(handler);
}
void ZenohSession::SetCreateSubscriberHandler(CreateSubscriberHandler handler) {
  create_subscriber_handler_ = std::move(handler);
}
void ZenohSession::SetRemoveSubscriberHandler(RemoveSubscriberHandler handler) {
  remove_subscriber_handler_ = std::move(handler);
}
void ZenohSession::SetShutdownHandler(ShutdownHandler handler) {
  shutdown_handler_ = std::move(handler);
}

bool ZenohSession::Start(const std::string& config) {
  {
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->running) return true;
  }
  try {
    zenoh::Config zenoh_config = MakeConfig(config);
    zenoh::Session opened = zenoh::Session::open(std::move(zenoh_config));
    {
      const std::lock_guard<std::mutex> lock(impl_->mutex);
      impl_->session.emplace(std::move(opened));
      impl_->running = true;
      // Flushed in the section that sets the flag: nothing can be queued
      // after the flush and then stay queued while the session runs.
      auto subscriptions = std::move(impl_->pending_subscriptions);
      impl_->pending_subscriptions.clear();
      for (auto& pending : subscriptions) {
        DeclareSubscriberLocked(pending.key, std::move(pending.callback), pending.channel_id);
      }
      auto publisher_keys = std::move(impl_->pending_publisher_keys);
      impl_->pending_publisher_keys.clear();
      for (const auto& key : publisher_keys) DeclarePublisherLocked(key);
    }
    DeclareEndpoints();
    WriteOut("Started (peer mode)");
    return true;
  } catch (const std::exception& error) {
    WriteErr(std::string("Failed to start: ") + error.what());
    // Undeclare and close in order while the old state is still in place
    // (an endpoint of this attempt may be serving a query), then start afresh.
    TearDown();
    impl_ = std::make_unique<Impl>();
    return false;
  }
}

void ZenohSession::DeclareEndpoints() {
  const auto declare = [this](const std::string& key, auto on_query, bool complete) {
    auto options = zenoh::Session::QueryableOptions::create_default();
    options.complete = complete;
    return impl_->session->declare_queryable(
        zenoh::KeyExpr(key), std::move(on_query), [] {}, std::move(options));
  };
  // Each callback holds the session's address and its own copy of its key.
  const std::string& prefix = GetKeyPrefix();
  const std::string publisher_key = prefix + "/control/publisher";
  impl_->publisher_endpoint.emplace(declare(
      publisher_key,
      [this, publisher_key](const zenoh::Query& query) {
        HandlePublisherQuery(query, publisher_key);
      },
      false));
  const std::string subscriber_key = prefix + "/control/subscriber";
  impl_->subscriber_endpoint.emplace(declare(
      subscriber_key,
      [this, subscriber_key](const zenoh::Query& query) {
        HandleSubscriberQuery(query, subscriber_key);
      },
      false));
  const std::string shutdown_key = prefix + "/control/shutdown";
  impl_->shutdown_endpoint.emplace(declare(
      shutdown_key,
      [this, shutdown_key](const zenoh::Query& query) { HandleShutdownQuery(query, shutdown_key); },
      false));
  const std::string info_key = prefix + "/control/info";
  impl_->info_endpoint.emplace(declare(
      info_key, [this, info_key](const zenoh::Query& query) { HandleInfoQuery(query, info_key); },
      true));
}

void ZenohSession::Stop() {
  {
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->running) return;
  }
  TearDown();
  WriteOut("Stopped");
}

void ZenohSession::TearDown() {
  // Without the session lock: a control request still being handled may be
  // waiting for it inside a data operation, and undeclaring its endpoint
  // waits for that request to finish.
  impl_->info_endpoint.reset();
  impl_->shutdown_endpoint.reset();
  impl_->subscriber_endpoint.reset();
  impl_->publisher_endpoint.reset();
  // The data entities are taken out under the lock and undeclared after it:
  // undeclaring a subscriber waits for its running callbacks, which may be
  // waiting for the lock in Publish.
  std::optional<zenoh::Session> session;
  std::unordered_map<std::string, SubscribedKey> subscribers;
  std::unordered_map<std::string, PublishedKey> publishers;
  {
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->running = false;
    subscribers.swap(impl_->subscribers);
    publishers.swap(impl_->publishers);
    session = std::move(impl_->session);
    impl_->session.reset();
    impl_->pending_subscriptions.clear();
    impl_->pending_publisher_keys.clear();
  }
  subscribers.clear();
  publishers.clear();
  session.reset();  // closes it
}

void ZenohSession::HandleInfoQuery(const zenoh::Query& query, const std::string& key) {
  impl_->lines.info_queries.line("Info query received from peer");
  try {
    std::string bytes;
    impl_->info.SerializeToString(&bytes);
    SendReply(query, key, bytes);
  } catch (const std::exception& error) {
    impl_->lines.info_reply_errors.line(std::string("info queryable reply error: ") + error.what());
  }
}

void ZenohSession::HandleShutdownQuery(const zenoh::Query& query, const std::string& key) {
  WriteOut("Shutdown requested via Zenoh");
  try {
    SendReply(query, key, "ok");
  } catch (const std::exception&) {
    // The peer may be gone; shutting down matters more than the reply.
  }
  if (shutdown_handler_) shutdown_handler_();
}

}  // namespace QzRos2Bridge
