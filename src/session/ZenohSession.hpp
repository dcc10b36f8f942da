// The bridge's one Zenoh session: configuration, start and stop, the four
// control endpoints under the key prefix, and the per-key Zenoh publishers
// and subscribers that carry data.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "qz_zenoh_shared/control_messages.pb.h"

namespace zenoh {
class Query;
class Sample;
}  // namespace zenoh

namespace QzRos2Bridge {

using CreatePublisherHandler =
    std::function<qz_zenoh::ControlResponse(const qz_zenoh::ControlCreatePublisher&)>;
using RemovePublisherHandler =
    std::function<qz_zenoh::ControlResponse(const qz_zenoh::ControlRemovePublisher&)>;
using CreateSubscriberHandler =
    std::function<qz_zenoh::ControlResponse(const qz_zenoh::ControlCreateSubscriber&)>;
using RemoveSubscriberHandler =
    std::function<qz_zenoh::ControlResponse(const qz_zenoh::ControlRemoveSubscriber&)>;
using ShutdownHandler = std::function<void()>;

// Called with a read-only view of one sample's payload bytes, on a Zenoh thread.
using PayloadCallback = std::function<void(std::string_view)>;

// The reply for a request no handler answers: the request's id,
// CONTROL_STATUS_INTERNAL_ERROR, result id 0 and the given text.
qz_zenoh::ControlResponse MakeErrorResponse(std::uint32_t request_id, const std::string& message);

class ZenohSession {
 public:
  ZenohSession();
  // Stops a running session (with its "Stopped" line), then releases the
  // private state and the handler slots.
  ~ZenohSession();

  // Endpoints and control handlers hold the session's address.
  ZenohSession(const ZenohSession&) = delete;
  ZenohSession& operator=(const ZenohSession&) = delete;
  ZenohSession(ZenohSession&&) = delete;
  ZenohSession& operator=(ZenohSession&&) = delete;

  // Before Start: stores the info endpoint's answer and sets the key prefix
  // to "qz/" followed by the bridge id.
  void SetInfo(const qz_zenoh::BridgeInfo& info);
  // The key prefix, empty while none is set. Takes no lock.
  const std::string& GetKeyPrefix() const;

  // Before Start. An empty callable empties the slot.
  void SetCreatePublisherHandler(CreatePublisherHandler handler);
  void SetRemovePublisherHandler(RemovePublisherHandler handler);
  void SetCreateSubscriberHandler(CreateSubscriberHandler handler);
  void SetRemoveSubscriberHandler(RemoveSubscriberHandler handler);
  void SetShutdownHandler(ShutdownHandler handler);

  // config: empty for the built-in configuration (TCP listener on
  // 127.0.0.1:7447, no multicast scouting), JSON text when it starts with
  // '{', otherwise the path of a configuration file. True when running;
  // failures are reported on standard error and give false.
  bool Start(const std::string& config);
  void Stop();

  // ---- Data keys, ROS to Zenoh -------------------------------------------
  // One Zenoh publisher per key, shared by every channel on the key and
  // counted: each DeclarePublisher that returns normally is one use, each
  // UndeclarePublisher releases one, and the publisher is undeclared with the
  // last use. A caller releases exactly the uses it took: a subscriber
  // factory whose ROS side fails after DeclarePublisher returned releases its
  // use itself; after DeclarePublisher raised there is nothing to release.
  // Before Start (and after Stop) declarations are queued for the next Start;
  // UndeclarePublisher then does nothing.
  void DeclarePublisher(const std::string& key);  // raises zenoh::ZException
  void UndeclarePublisher(const std::string& key);

  // ---- Data keys, Zenoh to ROS -------------------------------------------
  // One Zenoh subscriber per key. `channel_id` names the channel (the
  // publisher id of its ROS publisher). Each sample on the key goes once, to
  // the callback of the oldest channel still on the key; later channels wait
  // their turn, and removing the oldest hands the key to the next one. The
  // subscriber is undeclared with the key's last channel. Before Start
  // subscriptions are queued for the next Start; RemoveSubscription then does
  // nothing. Removing a channel the key does not hold does nothing.
  // Callbacks run without the session lock. A callback may still run once
  // after its channel was removed, and must not wait on a thread that is
  // removing its own key: removal waits for the callback to finish.
  void AddSubscription(const std::string& key, PayloadCallback callback,
                       std::int32_t channel_id);  // raises zenoh::ZException
  void RemoveSubscription(const std::string& key, std::int32_t channel_id);

  // Puts the payload through the key's publisher. Never raises: failures and
  // a key without publisher are reported on standard error.
  void Publish(const std::string& key, const std::string& payload);

 private:
  struct Impl;

  void HandlePublisherQuery(const zenoh::Query& query, const std::string& key);
  void HandleSubscriberQuery(const zenoh::Query& query, const std::string& key);
  void HandleShutdownQuery(const zenoh::Query& query, const std::string& key);
  void HandleInfoQuery(const zenoh::Query& query, const std::string& key);
  static void HandleSample(const zenoh::Sample& sample, const PayloadCallback& callback);

  // Both with the session lock held and the session running.
  void DeclarePublisherLocked(const std::string& key);
  void DeclareSubscriberLocked(const std::string& key, PayloadCallback callback,
                               std::int32_t channel_id);

  void DeclareEndpoints();
  // Undeclares the endpoints, empties tables and queues, closes the session.
  void TearDown();

  CreatePublisherHandler create_publisher_handler_;
  RemovePublisherHandler remove_publisher_handler_;
  CreateSubscriberHandler create_subscriber_handler_;
  RemoveSubscriberHandler remove_subscriber_handler_;
  ShutdownHandler shutdown_handler_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace QzRos2Bridge
