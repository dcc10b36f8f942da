/*
 * Wraps one Fast DDS DataWriter as an untyped rclcpp publisher. The constructor resolves the name
 * and, under the participant's entities mutex, builds the writer QoS, acquires the "rt"-prefixed
 * topic and creates the writer; then it records the writer in the endpoint census and the graph.
 * The destructor undoes these steps in reverse order. publish writes synchronously, and the
 * listener only reports offered QoS that are incompatible.
 */
#include "dds/publisher_core.hpp"

#include <mutex>
#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "dds/dds_error.hpp"
#include "dds/endpoint_qos.hpp"

namespace rclcpp::detail
{

namespace
{

namespace dds = eprosima::fastdds::dds;

[[noreturn]] void refuse(const std::string & message)
{
  QZ_DDS_FAIL(message, "could not create publisher");
}

}  // namespace

PublisherCore::PublisherCore(std::shared_ptr<NodeCore> node, const std::string & topic_name,
                             const QoS & qos, const TypeOps & type)
: node_(std::move(node)), topic_name_(node_->resolve_topic_name(topic_name)), qos_(qos), listener_(*this)
{
  dds::DataWriterQos writer_qos;
  // The same mutex is taken by the destructor, so creating and deleting this participant's
  // entities never overlap.
  std::unique_lock<std::mutex> entities(node_->participant().entities_mutex());
  try {
    writer_qos = qz_dds::writer_qos(qos, type.support->type_hash);
    // The resolved name "/chatter" becomes the DDS topic "rt/chatter".
    topic_ = node_->participant().acquire_topic("rt" + topic_name_, type);
  } catch (const std::exception & error) {
    // A QoS or topic failure is rethrown as RCLError, prefixed "could not create publisher".
    refuse(error.what());
  }
  writer_ = node_->participant().publisher()->create_datawriter(
    topic_, writer_qos, &listener_, dds::StatusMask::offered_incompatible_qos());
  if (writer_ == nullptr) {
    // The destructor will not run after this throw, so the topic is released here.
    node_->participant().release_topic(topic_);
    refuse("DDS refused the writer on '" + topic_name_ + "'");
  }
  // The lock covers only the DDS entities; the census and graph updates run without it.
  entities.unlock();
  gid_ = qz_dds::gid_of(writer_->guid());
  node_->participant().census().add(qz_graph::EndpointCensus::Kind::Writer, writer_->guid(), "rt" + topic_name_);
  node_->participant().graph().add_writer(node_->graph_key(), gid_);
}

PublisherCore::~PublisherCore()
{
  // The graph and census entries go first, reversing the order of the constructor.
  node_->participant().graph().remove_writer(node_->graph_key(), gid_);
  node_->participant().census().remove(qz_graph::EndpointCensus::Kind::Writer, writer_->guid());
  std::lock_guard<std::mutex> entities(node_->participant().entities_mutex());
  // Returns once no listener callback of this writer runs.
  node_->participant().publisher()->delete_datawriter(writer_);
  // The topic is released only after its writer is gone.
  node_->participant().release_topic(topic_);
}

void PublisherCore::publish(const void * message)
{
  // As rclcpp: publishing after shutdown is not an error.
  if (!node_->context()->is_valid()) {
    return;
  }
  // A failed write throws RCLError prefixed "failed to publish message".
  if (!writer_->write(const_cast<void *>(message))) {
    QZ_DDS_FAIL("cannot publish data", "failed to publish message");
  }
}

std::size_t PublisherCore::subscription_count() const
{
  dds::PublicationMatchedStatus status;
  writer_->get_publication_matched_status(status);
  // A negative count is reported as zero.
  return status.current_count > 0 ? static_cast<std::size_t>(status.current_count) : 0;
}

bool PublisherCore::wait_for_all_acked(std::chrono::nanoseconds timeout) const
{
  eprosima::fastrtps::Duration_t limit = eprosima::fastrtps::c_TimeInfinite;
  // A negative timeout waits forever. For example, 1.5 s becomes 1 s plus 500000000 ns, with the
  // seconds clamped to INT32_MAX.
  if (timeout.count() >= 0) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    limit = eprosima::fastrtps::Duration_t(
      static_cast<int32_t>(std::min<std::int64_t>(seconds.count(), INT32_MAX)),
      static_cast<uint32_t>((timeout - seconds).count()));
  }
  // Only RETCODE_OK counts as acknowledged; a timeout returns false.
  return writer_->wait_for_acknowledgments(limit) == ReturnCode_t::RETCODE_OK;
}

void PublisherCore::Listener::on_offered_incompatible_qos(
  dds::DataWriter *, const dds::OfferedIncompatibleQosStatus & status)
{
  // Each incompatible match logs a warning that names the last incompatible policy.
  owner_.node_->log_warning(
    "New subscription discovered on topic '" + owner_.topic_name_ +
    "', requesting incompatible QoS. No messages will be sent to it. Last incompatible policy: " +
    qz_dds::policy_name(status.last_policy_id));
}

}  // namespace rclcpp::detail
