/*
 * Implements the node's locked bookkeeping. Taking ids, storing, looking up and removing each hold
 * node_mutex_ only around the table or counter, never across a ROS call or a log line. Removal
 * moves the entity out of its table under the lock and lets it go only after the lock is released.
 */
#include "QzRosNode.hpp"

namespace QzRos2Bridge {

QzRosNode::QzRosNode(const rclcpp::NodeOptions& options) : rclcpp::Node("qzbridge", options) {
  RCLCPP_INFO(get_logger(), "RE ZOD2 Izoror node started");
}

QzRosNode::~QzRosNode() = default;

std::int32_t QzRosNode::TakePublisherId() {
  std::lock_guard<std::mutex> lock(node_mutex_);
  return next_publisher_id_.Take();
}

std::int32_t QzRosNode::TakeSubscriberId() {
  std::lock_guard<std::mutex> lock(node_mutex_);
  return next_subscriber_id_.Take();
}

void QzRosNode::StorePublisher(std::int32_t id, std::shared_ptr<rclcpp::PublisherBase> publisher) {
  std::lock_guard<std::mutex> lock(node_mutex_);
  // operator[] replaces any entry already under this id, but ids from the counters never repeat.
  publishers_[id] = std::move(publisher);
}

void QzRosNode::StoreSubscription(std::int32_t id,
                                  std::shared_ptr<rclcpp::SubscriptionBase> subscription) {
  std::lock_guard<std::mutex> lock(node_mutex_);
  subscriptions_[id] = std::move(subscription);
}

std::shared_ptr<rclcpp::PublisherBase> QzRosNode::FindPublisher(std::int32_t id) {
  std::lock_guard<std::mutex> lock(node_mutex_);
  const auto found = publishers_.find(id);
  // A copy of the shared pointer is returned, so Publish keeps the publisher alive after the lock
  // is dropped, even if a remove runs meanwhile.
  return found == publishers_.end() ? nullptr : found->second;
}

void QzRosNode::RemovePublisher(std::int32_t publisher_id) {
  std::shared_ptr<rclcpp::PublisherBase> released;
  {
    std::lock_guard<std::mutex> lock(node_mutex_);
    const auto found = publishers_.find(publisher_id);
    if (found == publishers_.end()) {
      return;
    }
    released = std::move(found->second);
    publishers_.erase(found);
  }
  RCLCPP_INFO(get_logger(), "Removed publisher [%d]", publisher_id);
  // `released` goes here, after the line: the ROS publisher dies now or when
  // a Publish still running on it returns.
}

void QzRosNode::RemoveSubscriber(std::int32_t subscriber_id) {
  std::shared_ptr<rclcpp::SubscriptionBase> released;
  {
    std::lock_guard<std::mutex> lock(node_mutex_);
    const auto found = subscriptions_.find(subscriber_id);
    if (found == subscriptions_.end()) {
      return;
    }
    released = std::move(found->second);
    subscriptions_.erase(found);
  }
  // released is destroyed at the end of this scope, outside the lock and after the log line.
  RCLCPP_INFO(get_logger(), "Removed subscriber [%d]", subscriber_id);
}

}  // namespace QzRos2Bridge
