// Per-key Zenoh publishers and subscribers, and the put and sample paths.
// Every public operation here holds the session lock to its end, Zenoh calls
// included, except that an entity leaving a table is destroyed (undeclared)
// after the lock is released: undeclaring waits for the entity's running
// callbacks, which may be waiting for the lock in Publish. Samples are
// delivered without the lock.
#include <exception>
#include <optional>
#include <utility>

#include "ZenohSession.hpp"
#include "ZenohSessionImpl.hpp"

namespace QzRos2Bridge {

void UndeclaredPublishLines::Line(const std::string& key) {
  if (logs_.size() >= kMaxKeys && logs_.count(key) == 0) logs_.erase(logs_.begin());
  const auto entry =
      logs_.try_emplace(key, "publishes without a declared publisher on " + key, WriteErr).first;
  entry->second.line("Publish: no publisher declared for " + key);
}

void ZenohSession::DeclarePublisher(const std::string& key) {
  const std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->running) {
    impl_->pending_publisher_keys.push_back(key);
    return;
  }
  DeclarePublisherLocked(key);
}

void ZenohSession::DeclarePublisherLocked(const std::string& key) {
  impl_->lines.undeclared_publishes.Forget(key);
  const auto found = impl_->publishers.find(key);
  if (found != impl_->publishers.end()) {
    ++found->second.uses;
    return;
  }
  // Data put here is for the peer only: the session's own subscriber on the
  // same key (a channel bridging the topic the other way) must not take it
  // back into ROS.
  auto options = zenoh::Session::PublisherOptions::create_default();
  options.allowed_destination = ZC_LOCALITY_REMOTE;
  zenoh::Publisher publisher =
      impl_->session->declare_publisher(zenoh::KeyExpr(key), std::move(options));
  impl_->publishers.emplace(
      key, PublishedKey{std::move(publisher), 1,
                        qz_bounded_log::BoundedLog("publish errors on " + key, WriteErr)});
}

void ZenohSession::UndeclarePublisher(const std::string& key) {
  std::optional<PublishedKey> removed;  // undeclared after the lock is released
  const std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->running) return;
  const auto found = impl_->publishers.find(key);
  if (found == impl_->publishers.end()) return;
  if (--found->second.uses == 0) {
    removed.emplace(std::move(found->second));
    impl_->publishers.erase(found);
  }
}

void ZenohSession::AddSubscription(const std::string& key, PayloadCallback callback,
                                   std::int32_t channel_id) {
  const std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->running) {
    impl_->pending_subscriptions.push_back(
        PendingSubscription{key, std::move(callback), channel_id});
    return;
  }
  DeclareSubscriberLocked(key, std::move(callback), channel_id);
}

void ZenohSession::DeclareSubscriberLocked(const std::string& key, PayloadCallback callback,
                                           std::int32_t channel_id) {
  const auto found = impl_->subscribers.find(key);
  if (found != impl_->subscribers.end()) {
    // The key's subscriber already feeds an older channel; this one stands by.
    found->second.channels->Add(channel_id, std::move(callback));
    return;
  }
  auto channels = std::make_shared<SubscriptionChannels>();
  channels->Add(channel_id, std::move(callback));
  zenoh::KeyExpr key_expr(key);
  zenoh::Subscriber<void> subscriber = impl_->session->declare_subscriber(
      key_expr,
      [channels](const zenoh::Sample& sample) {
        if (const auto callback = channels->Oldest()) HandleSample(sample, *callback);
      },
      [] {});
  impl_->subscribers.emplace(key, SubscribedKey{std::move(channels), std::move(subscriber)});
}

void ZenohSession::RemoveSubscription(const std::string& key, std::int32_t channel_id) {
  std::optional<SubscribedKey> removed;  // undeclared after the lock is released
  const std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->running) return;
  const auto found = impl_->subscribers.find(key);
  if (found == impl_->subscribers.end()) return;
  if (found->second.channels->Remove(channel_id) && found->second.channels->Empty()) {
    removed.emplace(std::move(found->second));
    impl_->subscribers.erase(found);
  }
}

void ZenohSession::Publish(const std::string& key, const std::string& payload) {
  const std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->running) return;
  const auto found = impl_->publishers.find(key);
  if (found == impl_->publishers.end()) {
    impl_->lines.undeclared_publishes.Line(key);
    return;
  }
  try {
    found->second.publisher.put(zenoh::Bytes(payload));
  } catch (const std::exception& error) {
    found->second.put_errors.line("Publish error on " + key + ": " + error.what());
  }
}

void ZenohSession::HandleSample(const zenoh::Sample& sample, const PayloadCallback& callback) {
  const std::string bytes = sample.get_payload().as_string();
  callback(std::string_view(bytes));
}

}  // namespace QzRos2Bridge
