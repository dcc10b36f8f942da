// A ROS node: a name in the graph owning publishers and subscriptions.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "rclcpp/clock.hpp"
#include "rclcpp/detail/type_ops.hpp"
#include "rclcpp/logger.hpp"
#include "rclcpp/message_memory_strategy.hpp"
#include "rclcpp/node_interfaces/node_base_interface.hpp"
#include "rclcpp/node_options.hpp"
#include "rclcpp/publisher.hpp"
#include "rclcpp/qos.hpp"
#include "rclcpp/subscription.hpp"
#include "rclcpp/time.hpp"

namespace rclcpp
{

namespace detail
{
class PublisherCore;
class SubscriptionCore;
}  // namespace detail

class Node : public std::enable_shared_from_this<Node>
{
public:
  using SharedPtr = std::shared_ptr<Node>;
  using ConstSharedPtr = std::shared_ptr<const Node>;
  using WeakPtr = std::weak_ptr<Node>;
  using UniquePtr = std::unique_ptr<Node>;

  // Validates and remaps the name (and namespace); throws
  // rclcpp::exceptions::InvalidNodeNameError / InvalidNamespaceError, or
  // RCLError when the context is not initialised or already shut down.
  explicit Node(const std::string & node_name, const NodeOptions & options = NodeOptions());
  Node(
    const std::string & node_name, const std::string & namespace_,
    const NodeOptions & options = NodeOptions());
  virtual ~Node();

  Node(const Node &) = delete;
  Node & operator=(const Node &) = delete;

  const char * get_name() const;
  const char * get_namespace() const;
  const char * get_fully_qualified_name() const;
  rclcpp::Logger get_logger() const;
  const NodeOptions & get_node_options() const
  {
    return options_;
  }

  // The node's ROS clock; ROS time is system time.
  Clock::SharedPtr get_clock();
  Time now() const;

  // Publishers and subscriptions on the resolved topic name, in this process
  // and discovered elsewhere.
  std::size_t count_publishers(const std::string & topic_name) const;
  std::size_t count_subscribers(const std::string & topic_name) const;

  node_interfaces::NodeBaseInterface::SharedPtr get_node_base_interface()
  {
    return node_base_;
  }

  // Throws rclcpp::exceptions::InvalidTopicNameError for a name that does not
  // resolve, RCLError when DDS refuses the writer.
  template <
    typename MessageT, typename AllocatorT = std::allocator<void>,
    typename PublisherT = rclcpp::Publisher<MessageT, AllocatorT>>
  std::shared_ptr<PublisherT> create_publisher(
    const std::string & topic_name, const QoS & qos,
    const PublisherOptionsWithAllocator<AllocatorT> & options =
      PublisherOptionsWithAllocator<AllocatorT>())
  {
    (void)options;
    return std::make_shared<PublisherT>(
      make_publisher_core(topic_name, qos, detail::type_ops<MessageT>()));
  }

  // The callback runs on the thread spinning an executor this node is added to.
  template <
    typename MessageT, typename CallbackT, typename AllocatorT = std::allocator<void>,
    typename SubscriptionT = rclcpp::Subscription<MessageT, AllocatorT>,
    typename MessageMemoryStrategyT = typename SubscriptionT::MessageMemoryStrategyType>
  std::shared_ptr<SubscriptionT> create_subscription(
    const std::string & topic_name, const QoS & qos, CallbackT && callback,
    const SubscriptionOptionsWithAllocator<AllocatorT> & options =
      SubscriptionOptionsWithAllocator<AllocatorT>(),
    typename MessageMemoryStrategyT::SharedPtr msg_mem_strat =
      MessageMemoryStrategyT::create_default())
  {
    (void)msg_mem_strat;
    auto subscription = std::make_shared<SubscriptionT>(
      make_subscription_core(
        topic_name, qos, detail::type_ops<MessageT>(), options.ignore_local_publications),
      std::forward<CallbackT>(callback));
    attach_subscription(subscription);
    return subscription;
  }

private:
  std::shared_ptr<detail::PublisherCore> make_publisher_core(
    const std::string & topic_name, const QoS & qos, const detail::TypeOps & type);
  std::shared_ptr<detail::SubscriptionCore> make_subscription_core(
    const std::string & topic_name, const QoS & qos, const detail::TypeOps & type,
    bool ignore_local_publications);
  // Makes the subscription visible to executors.
  void attach_subscription(const std::shared_ptr<SubscriptionBase> & subscription);

  NodeOptions options_;
  node_interfaces::NodeBaseInterface::SharedPtr node_base_;
  Clock::SharedPtr clock_;
};

}  // namespace rclcpp
