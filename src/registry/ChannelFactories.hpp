// The two channel factories of one registered pair, written over the node
// and session types so that they can be driven without ROS or Zenoh.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Relays.hpp"
#include "Ros2QoSConfig.hpp"

namespace QzRos2Bridge {

// Zenoh to ROS: the ROS publisher first, then the Zenoh subscriber that feeds
// it, so no sample can arrive before its publisher exists.
template <typename RosT, typename ProtoT, typename Node, typename Session>
std::int32_t CreatePublisherChannel(std::shared_ptr<Node> node, Session& session,
                                    const std::string& topic_name, const std::string& data_key,
                                    const qz_zenoh::Ros2QoSConfig& qos) {
  const std::int32_t id = node->template AddPublisher<RosT>(topic_name, qos);
  try {
    session.AddSubscription(data_key, ZenohToRosRelay<RosT, ProtoT, Node>{node, id}, id);
  } catch (...) {
    // Only this call knows the id: without the undo the publisher would stay
    // until the node goes, beyond the reach of any remove request.
    node->RemovePublisher(id);
    throw;
  }
  return id;
}

// ROS to Zenoh: the key's Zenoh publisher first (one more use of it), then
// the ROS subscription that feeds it.
template <typename RosT, typename ProtoT, typename Node, typename Session>
std::int32_t CreateSubscriberChannel(std::shared_ptr<Node> node, Session& session,
                                     const std::string& topic_name, const std::string& data_key,
                                     const qz_zenoh::Ros2QoSConfig& qos) {
  session.DeclarePublisher(data_key);
  try {
    return node->template AddSubscriber<RosT>(
        topic_name, RosToZenohRelay<RosT, ProtoT, Session>{session, data_key}, qos);
  } catch (...) {
    // Releases only the use taken above; other channels on the key keep theirs.
    session.UndeclarePublisher(data_key);
    throw;
  }
}

}  // namespace QzRos2Bridge
