#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include <rclcpp/rclcpp.hpp>

#include "IdCounter.hpp"
#include "Ros2QoSConfig.hpp"

namespace QzRos2Bridge {

// What a ROS subscription hands each received message to (a ROS-to-Zenoh relay).
template <typename RosT>
using MessageCallback = std::function<void(const RosT&)>;

// "reliable" / "transient_local" (exact bytes) select those policies, any other
// text the other one; a depth that is not positive means the default of 10.
rclcpp::QoS ToRclcppQoS(const qz_zenoh::Ros2QoSConfig& config);

// The bridge's one ROS node. It owns every ROS publisher and subscription the
// bridge creates, numbered by two separate id counters. The node lock guards
// only the tables and counters; it is never held while ROS is called.
class QzRosNode : public rclcpp::Node {
 public:
  explicit QzRosNode(const rclcpp::NodeOptions& options = rclcpp::NodeOptions());
  ~QzRosNode() override;

  QzRosNode(const QzRosNode&) = delete;
  QzRosNode& operator=(const QzRosNode&) = delete;

  // Creates a ROS publisher of RosT; the id is taken before ROS is asked, so a
  // creation that ROS rejects still uses it up. ROS's exception passes through.
  template <typename RosT>
  std::int32_t AddPublisher(const std::string& topic_name, const qz_zenoh::Ros2QoSConfig& qos);

  // Creates a ROS subscription of RosT whose messages go to `callback` on the
  // executor thread. Id rules as for AddPublisher.
  template <typename RosT>
  std::int32_t AddSubscriber(const std::string& topic_name, MessageCallback<RosT> callback,
                             const qz_zenoh::Ros2QoSConfig& qos);

  // Publishes through the publisher of `publisher_id`. Throws
  // std::invalid_argument when the id is unknown or was made for another type.
  template <typename RosT>
  void Publish(std::int32_t publisher_id, const RosT& message);

  // Release the entity of an id; an unknown id is ignored.
  void RemovePublisher(std::int32_t publisher_id);
  void RemoveSubscriber(std::int32_t subscriber_id);

 private:
  std::int32_t TakePublisherId();
  std::int32_t TakeSubscriberId();
  void StorePublisher(std::int32_t id, std::shared_ptr<rclcpp::PublisherBase> publisher);
  void StoreSubscription(std::int32_t id, std::shared_ptr<rclcpp::SubscriptionBase> subscription);
  std::shared_ptr<rclcpp::PublisherBase> FindPublisher(std::int32_t id);

  // Declaration order matters: destruction releases subscriptions first.
  std::unordered_map<std::int32_t, std::shared_ptr<rclcpp::PublisherBase>> publishers_;
  std::unordered_map<std::int32_t, std::shared_ptr<rclcpp::SubscriptionBase>> subscriptions_;
  IdCounter next_publisher_id_{"publisher"};
  IdCounter next_subscriber_id_{"subscriber"};
  std::mutex node_mutex_;
};

template <typename RosT>
std::int32_t QzRosNode::AddPublisher(const std::string& topic_name,
                                     const qz_zenoh::Ros2QoSConfig& qos) {
  const std::int32_t id = TakePublisherId();
  auto publisher = create_publisher<RosT>(topic_name, ToRclcppQoS(qos));
  StorePublisher(id, std::move(publisher));
  return id;
}

template <typename RosT>
std::int32_t QzRosNode::AddSubscriber(const std::string& topic_name, MessageCallback<RosT> callback,
                                      const qz_zenoh::Ros2QoSConfig& qos) {
  const std::int32_t id = TakeSubscriberId();
  auto deliver = [callback = std::move(callback)](std::shared_ptr<RosT> message) {
    callback(*message);
  };
  auto subscription = create_subscription<RosT>(topic_name, ToRclcppQoS(qos), std::move(deliver));
  StoreSubscription(id, std::move(subscription));
  return id;
}

template <typename RosT>
void QzRosNode::Publish(std::int32_t publisher_id, const RosT& message) {
  const std::shared_ptr<rclcpp::PublisherBase> base = FindPublisher(publisher_id);
  if (!base) {
    throw std::invalid_argument("Publisher ID " + std::to_string(publisher_id) + " not found");
  }
  auto typed = std::dynamic_pointer_cast<rclcpp::Publisher<RosT>>(base);
  if (!typed) {
    throw std::invalid_argument("Publisher ID " + std::to_string(publisher_id) +
                                " has incompatible message type");
  }
  typed->publish(message);
}

}  // namespace QzRos2Bridge
