/*
 * Wraps one DDS writer for a resolved topic. The constructor builds writer QoS from the ROS QoS
 * and the type hash, and shares the topic through the participant. It creates the writer with a
 * listener that points at this object, and lists the writer's gid in the census and in the node's
 * graph entry. The destructor undoes these steps in reverse order. Incompatible-QoS reports arrive
 * through the listener and are written through a bounded log to the node's warning sink.
 */
#include "rclcpp/detail/publisher_core.hpp"

#include <stdexcept>

#include "dds/dds_error.hpp"
#include "dds/endpoint_qos.hpp"

namespace rclcpp::detail
{

namespace
{

[[noreturn]] void refuse(const std::string & message)
{
  QZ_DDS_FAIL(message, "could not create publisher");
}

}  // namespace

PublisherCore::PublisherCore(
  std::shared_ptr<NodeCore> node, const std::string & topic_name, const QoS & qos,
  const TypeOps & type)
: node_(std::move(node)),
  topic_name_(node_->resolve_topic_name(topic_name)),
  qos_(qos),
  incompatible_subscriptions_(
    "subscriptions with incompatible QoS discovered on topic '" + topic_name_ + "'",
    node_->warning_sink())
{
  qz_dds::QosPtr writer_qos;
  try {
    writer_qos = qz_dds::writer_qos(qos, type.support->type_hash);
    // The DDS topic name is the resolved ROS name with the "rt" prefix, the same string later
    // given to the census.
    topic_ = node_->participant().acquire_topic("rt" + topic_name_, type);
  } catch (const std::exception & error) {
    refuse(error.what());
  }
  dds_listener_t * listener = dds_create_listener(this);
  dds_lset_offered_incompatible_qos(listener, &PublisherCore::on_offered_incompatible_qos);
  writer_ = dds_create_writer(node_->participant().publisher(), topic_, writer_qos.get(), listener);
  dds_delete_listener(listener);
  if (writer_ < 0) {
    // The constructor throws here, so no destructor runs: the topic acquired above must be
    // released before refusing.
    node_->participant().release_topic(topic_);
    refuse("DDS refused the writer on '" + topic_name_ + "'");
  }
  gid_ = qz_dds::gid_of(writer_);
  node_->census().add(qz_graph::EndpointCensus::Kind::Writer, gid_, "rt" + topic_name_);
  node_->graph().add_writer(node_->graph_key(), gid_);
}

PublisherCore::~PublisherCore()
{
  node_->graph().remove_writer(node_->graph_key(), gid_);
  node_->census().remove(qz_graph::EndpointCensus::Kind::Writer, gid_);
  // Returns once no listener callback of this writer runs.
  dds_delete(writer_);
  // The topic goes last because the writer deleted above was created on it.
  node_->participant().release_topic(topic_);
}

void PublisherCore::publish(const void * message)
{
  // As rclcpp: publishing after shutdown is not an error.
  if (!node_->context()->is_valid()) {
    return;
  }
  if (dds_write(writer_, message) < 0) {
    QZ_DDS_FAIL("cannot publish data", "failed to publish message");
  }
}

std::size_t PublisherCore::subscription_count() const
{
  dds_publication_matched_status_t status{};
  dds_get_publication_matched_status(writer_, &status);
  return status.current_count;
}

bool PublisherCore::wait_for_all_acked(std::chrono::nanoseconds timeout) const
{
  // A negative timeout waits without limit; otherwise the count is passed as DDS nanoseconds, so
  // 500 ms becomes 500000000.
  const dds_duration_t limit =
    timeout.count() < 0 ? DDS_INFINITY : static_cast<dds_duration_t>(timeout.count());
  return dds_wait_for_acks(writer_, limit) == DDS_RETCODE_OK;
}

void PublisherCore::on_offered_incompatible_qos(
  dds_entity_t, const dds_offered_incompatible_qos_status_t status, void * arg)
{
  auto & owner = *static_cast<PublisherCore *>(arg);
  owner.incompatible_subscriptions_.line(
    "New subscription discovered on topic '" + owner.topic_name_ +
    "', requesting incompatible QoS. No messages will be sent to it. Last incompatible policy: " +
    qz_dds::policy_name(static_cast<dds_qos_policy_id_t>(status.last_policy_id)));
}

}  // namespace rclcpp::detail
