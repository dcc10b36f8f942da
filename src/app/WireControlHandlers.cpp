/*
 * Connects the control handlers to the real bridge. BridgeChannelBackend forwards each
 * ChannelBackend call to the node, the Zenoh session or the type registry. WireControlHandlers
 * installs four session callbacks, each holding shared pointers to one backend and one
 * ChannelRegistry. The backend keeps the session and the type registry by reference, so both must
 * outlive every installed handler.
 */
#include "WireControlHandlers.hpp"

#include <utility>

#include "ControlHandlers.hpp"

namespace {

using QzRos2Bridge::QzRosNode;
using QzRos2Bridge::TypeRegistry;
using QzRos2Bridge::ZenohSession;

// The control handlers' view of the real node, session and type registry.
class BridgeChannelBackend final : public ChannelBackend {
 public:
  BridgeChannelBackend(std::shared_ptr<QzRosNode> node, ZenohSession& session,
                       const TypeRegistry& types)
      : node_(std::move(node)), session_(session), types_(types) {}

  const std::string& KeyPrefix() const override { return session_.GetKeyPrefix(); }

  bool HasType(const std::string& msg_type) const override { return types_.HasType(msg_type); }

  std::int32_t CreatePublisher(const std::string& msg_type, const std::string& topic_name,
                               const std::string& data_key,
                               const qz_zenoh::Ros2QoSConfig& qos) override {
    // The type's factory also receives the node and the session; its return value is the id the
    // handler records.
    return types_.CreatePublisher(msg_type, node_, session_, topic_name, data_key, qos);
  }

  std::int32_t CreateSubscriber(const std::string& msg_type, const std::string& topic_name,
                                const std::string& data_key,
                                const qz_zenoh::Ros2QoSConfig& qos) override {
    return types_.CreateSubscriber(msg_type, node_, session_, topic_name, data_key, qos);
  }

  void RemovePublisher(std::int32_t publisher_id, const std::string& data_key) override {
    node_->RemovePublisher(publisher_id);
    // The session subscription is named by both the data key and this publisher id.
    session_.RemoveSubscription(data_key, publisher_id);
  }

  void RemoveSubscriber(std::int32_t subscriber_id, const std::string& data_key) override {
    node_->RemoveSubscriber(subscriber_id);
    session_.UndeclarePublisher(data_key);
  }

  void LogInfo(const std::string& line) override {
    // Passing the text as the argument of "%s" keeps a percent sign in a topic name from being
    // read as a format directive.
    RCLCPP_INFO(node_->get_logger(), "%s", line.c_str());
  }

 private:
  std::shared_ptr<QzRosNode> node_;
  ZenohSession& session_;
  const TypeRegistry& types_;
};

}  // namespace

void WireControlHandlers(std::shared_ptr<QzRosNode> node, ZenohSession& session,
                         const TypeRegistry& registry) {
  // A single registry serves all four handlers, so a remove sees what a create recorded.
  auto channels = std::make_shared<ChannelRegistry>();
  auto backend = std::make_shared<BridgeChannelBackend>(std::move(node), session, registry);

  // Each lambda copies the shared pointers, so the backend and the registry live as long as the
  // session keeps any handler.
  session.SetCreatePublisherHandler(
      [backend, channels](const qz_zenoh::ControlCreatePublisher& request) {
        return HandleCreatePublisher(request, *backend, *channels);
      });
  session.SetRemovePublisherHandler(
      [backend, channels](const qz_zenoh::ControlRemovePublisher& request) {
        return HandleRemovePublisher(request, *backend, *channels);
      });
  session.SetCreateSubscriberHandler(
      [backend, channels](const qz_zenoh::ControlCreateSubscriber& request) {
        return HandleCreateSubscriber(request, *backend, *channels);
      });
  session.SetRemoveSubscriberHandler(
      [backend, channels](const qz_zenoh::ControlRemoveSubscriber& request) {
        return HandleRemoveSubscriber(request, *backend, *channels);
      });
}
