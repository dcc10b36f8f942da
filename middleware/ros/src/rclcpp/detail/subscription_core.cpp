/*
 * Wraps one DDS reader for a resolved topic, built like the publisher side. It uses reader QoS
 * from the ROS QoS and type hash, a shared topic, a listener bound to this object, and census and
 * graph entries keyed by the reader's gid, all undone in reverse by the destructor. The listener's
 * data callback only notifies the global wake signal. Executors then call take, which pulls
 * serialized samples one at a time and deserializes them with the type's support. Malformed
 * samples and incompatible publishers are reported through bounded logs.
 */
#include "rclcpp/detail/subscription_core.hpp"

#include <stdexcept>

#include "dds/cdr_sertype.hpp"
#include "dds/dds_error.hpp"
#include "dds/endpoint_qos.hpp"
#include "executor/wake_signal.hpp"

namespace rclcpp::detail
{

namespace
{

[[noreturn]] void refuse(const std::string & message)
{
  QZ_DDS_FAIL(message, "could not create subscription");
}

}  // namespace

// type is kept by reference in type_, so the TypeOps passed in must outlive this subscription.
SubscriptionCore::SubscriptionCore(
  std::shared_ptr<NodeCore> node, const std::string & topic_name, const QoS & qos,
  const TypeOps & type, bool ignore_local_publications)
: node_(std::move(node)),
  topic_name_(node_->resolve_topic_name(topic_name)),
  qos_(qos),
  type_(type),
  malformed_messages_(
    "malformed messages dropped on topic '" + topic_name_ + "'", node_->warning_sink()),
  incompatible_publishers_(
    "publishers with incompatible QoS discovered on topic '" + topic_name_ + "'",
    node_->warning_sink())
{
  qz_dds::QosPtr reader_qos;
  try {
    reader_qos = qz_dds::reader_qos(qos, type.support->type_hash);
    topic_ = node_->participant().acquire_topic("rt" + topic_name_, type);
  } catch (const std::exception & error) {
    refuse(error.what());
  }
  if (ignore_local_publications) {
    // Set on the QoS before the reader exists, so samples from writers in this same participant
    // are not delivered to it.
    dds_qset_ignorelocal(reader_qos.get(), DDS_IGNORELOCAL_PARTICIPANT);
  }
  dds_listener_t * listener = dds_create_listener(this);
  dds_lset_data_available(listener, &SubscriptionCore::on_data_available);
  dds_lset_requested_incompatible_qos(listener, &SubscriptionCore::on_requested_incompatible_qos);
  reader_ =
    dds_create_reader(node_->participant().subscriber(), topic_, reader_qos.get(), listener);
  dds_delete_listener(listener);
  if (reader_ < 0) {
    node_->participant().release_topic(topic_);
    refuse("DDS refused the reader on '" + topic_name_ + "'");
  }
  gid_ = qz_dds::gid_of(reader_);
  node_->census().add(qz_graph::EndpointCensus::Kind::Reader, gid_, "rt" + topic_name_);
  node_->graph().add_reader(node_->graph_key(), gid_);
}

SubscriptionCore::~SubscriptionCore()
{
  node_->graph().remove_reader(node_->graph_key(), gid_);
  node_->census().remove(qz_graph::EndpointCensus::Kind::Reader, gid_);
  // Returns once no listener callback of this reader runs.
  dds_delete(reader_);
  node_->participant().release_topic(topic_);
}

bool SubscriptionCore::take(void * message)
{
  // A sample that fails to deserialize is dropped and reported; later
  // samples are still taken. The bound only guards against a reader that
  // keeps failing.
  constexpr int kMaxFailures = 64;
  for (int failures = 0; failures < kMaxFailures;) {
    ddsi_serdata * serdata = nullptr;
    dds_sample_info_t info;
    if (dds_takecdr(reader_, &serdata, 1, &info, DDS_ANY_STATE) <= 0) {
      return false;
    }
    bool decoded = false;
    // Samples without valid data are released and skipped without counting as failures, so the
    // loop goes on to the next one.
    if (info.valid_data) {
      const qz_dds::CdrView cdr = qz_dds::cdr_view(serdata);
      // A null CDR view counts as a failure, just like a failed deserialize. After 64 failures
      // take returns false even if samples remain, and the next call starts a new count.
      decoded = cdr.data != nullptr && type_.support->deserialize(cdr.data, cdr.size, message);
      if (!decoded) {
        ++failures;
        malformed_messages_.line("Dropped a malformed message on topic '" + topic_name_ + "'");
      }
    }
    if (serdata != nullptr) {
      // Each taken sample holds a reference that is dropped here, whether it decoded or not.
      ddsi_serdata_unref(serdata);
    }
    if (decoded) {
      return true;
    }
  }
  return false;
}

std::size_t SubscriptionCore::publisher_count() const
{
  dds_subscription_matched_status_t status{};
  dds_get_subscription_matched_status(reader_, &status);
  return status.current_count;
}

void SubscriptionCore::on_data_available(dds_entity_t, void *)
{
  qz_executor::WakeSignal::instance().notify();
}

void SubscriptionCore::on_requested_incompatible_qos(
  dds_entity_t, const dds_requested_incompatible_qos_status_t status, void * arg)
{
  auto & owner = *static_cast<SubscriptionCore *>(arg);
  owner.incompatible_publishers_.line(
    "New publisher discovered on topic '" + owner.topic_name_ +
    "', offering incompatible QoS. No messages will be sent to it. Last incompatible policy: " +
    qz_dds::policy_name(static_cast<dds_qos_policy_id_t>(status.last_policy_id)));
}

}  // namespace rclcpp::detail
