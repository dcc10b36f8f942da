// The identity of a node, as executors see it.
#pragma once

#include <memory>

namespace rclcpp
{

class Context;

namespace detail
{
class NodeCore;
}

namespace node_interfaces
{

class NodeBaseInterface
{
public:
  using SharedPtr = std::shared_ptr<NodeBaseInterface>;
  using WeakPtr = std::weak_ptr<NodeBaseInterface>;

  explicit NodeBaseInterface(std::shared_ptr<detail::NodeCore> core);
  virtual ~NodeBaseInterface();

  NodeBaseInterface(const NodeBaseInterface &) = delete;
  NodeBaseInterface & operator=(const NodeBaseInterface &) = delete;

  const char * get_name() const;
  const char * get_namespace() const;
  const char * get_fully_qualified_name() const;
  std::shared_ptr<Context> get_context();

  // The node's untyped core; for the client library itself.
  const std::shared_ptr<detail::NodeCore> & core() const
  {
    return core_;
  }

private:
  std::shared_ptr<detail::NodeCore> core_;
};

}  // namespace node_interfaces
}  // namespace rclcpp
