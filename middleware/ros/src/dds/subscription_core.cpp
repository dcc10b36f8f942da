/*
 * Wraps one DataReader on a resolved topic. The constructor builds QoS and acquires the shared
 * topic under the participant's entities mutex, creates the reader with a listener, then registers
 * it in the endpoint census and the graph. The destructor undoes these steps in reverse. The
 * listener only wakes executors, which then call take.
 */
#include "dds/subscription_core.hpp"

#include <cstring>
#include <mutex>
#include <stdexcept>

#include <fastdds/dds/subscriber/SampleInfo.hpp>

#include "dds/dds_error.hpp"
#include "dds/endpoint_qos.hpp"
#include "executor/wake_signal.hpp"

namespace rclcpp::detail
{

namespace
{

namespace dds = eprosima::fastdds::dds;

[[noreturn]] void refuse(const std::string & message)
{
  QZ_DDS_FAIL(message, "could not create subscription");
}

}  // namespace

SubscriptionCore::SubscriptionCore(std::shared_ptr<NodeCore> node, const std::string & topic_name,
                                   const QoS & qos, const TypeOps & type, bool ignore_local_publications)
: node_(std::move(node)),
  topic_name_(node_->resolve_topic_name(topic_name)),
  qos_(qos),
  ignore_local_publications_(ignore_local_publications),
  listener_(*this)
{
  dds::DataReaderQos reader_qos;
  std::unique_lock<std::mutex> entities(node_->participant().entities_mutex());
  try {
    reader_qos = qz_dds::reader_qos(qos, type.support->type_hash);
    // DDS topic names put the rt prefix ahead of the resolved name. For example, a resolved
    // /chatter becomes rt/chatter, the same string the census entry below uses.
    topic_ = node_->participant().acquire_topic("rt" + topic_name_, type);
  } catch (const std::exception & error) {
    // Both failures surface as the subscription error, and unwinding releases the lock.
    refuse(error.what());
  }
  // Fast DDS StatusMask's << adds the second status to the mask, so the listener hears both
  // events.
  const auto mask = dds::StatusMask::data_available() << dds::StatusMask::requested_incompatible_qos();
  reader_ = node_->participant().subscriber()->create_datareader(topic_, reader_qos, &listener_, mask);
  if (reader_ == nullptr) {
    // The constructor is about to throw, so the destructor will not run; the topic reference must
    // be returned here instead.
    node_->participant().release_topic(topic_);
    refuse("DDS refused the reader on '" + topic_name_ + "'");
  }
  // The census and graph updates take their own locks and run only after the entities mutex is
  // released.
  entities.unlock();
  gid_ = qz_dds::gid_of(reader_->guid());
  node_->participant().census().add(qz_graph::EndpointCensus::Kind::Reader, reader_->guid(), "rt" + topic_name_);
  node_->participant().graph().add_reader(node_->graph_key(), gid_);
}

SubscriptionCore::~SubscriptionCore()
{
  node_->participant().graph().remove_reader(node_->graph_key(), gid_);
  node_->participant().census().remove(qz_graph::EndpointCensus::Kind::Reader, reader_->guid());
  std::lock_guard<std::mutex> entities(node_->participant().entities_mutex());
  // Returns once no listener callback of this reader runs.
  node_->participant().subscriber()->delete_datareader(reader_);
  // The topic is released only after the reader created on it has been deleted.
  node_->participant().release_topic(topic_);
}

bool SubscriptionCore::take(void * message)
{
  // Every writer of this participant shares its guid prefix, so ignore_local_publications skips
  // samples from all local publishers, not only this node's.
  const auto own_prefix = node_->participant().participant()->guid().guidPrefix;
  dds::SampleInfo info;
  // A sample that fails to deserialize is dropped by the reader and reported
  // as an error; later samples are still taken. The bound only guards
  // against a reader that keeps failing.
  constexpr int kMaxFailures = 64;
  for (int failures = 0; failures < kMaxFailures;) {
    const ReturnCode_t result = reader_->take_next_sample(message, &info);
    if (result == ReturnCode_t::RETCODE_NO_DATA) {
      return false;
    }
    if (result != ReturnCode_t::RETCODE_OK) {
      ++failures;
      node_->log_warning("Dropped a malformed message on topic '" + topic_name_ + "'");
      continue;
    }
    // Samples without data, such as dispose or unregister notices, are consumed and skipped
    // without counting as failures.
    if (!info.valid_data) {
      continue;
    }
    if (ignore_local_publications_ && info.sample_identity.writer_guid().guidPrefix == own_prefix) {
      continue;
    }
    return true;
  }
  // After 64 non-OK results in one call it gives up; any remaining samples stay queued for the
  // next call.
  return false;
}

std::size_t SubscriptionCore::publisher_count() const
{
  dds::SubscriptionMatchedStatus status;
  reader_->get_subscription_matched_status(status);
  // current_count is signed; a negative value is reported as zero.
  return status.current_count > 0 ? static_cast<std::size_t>(status.current_count) : 0;
}

void SubscriptionCore::Listener::on_data_available(dds::DataReader *)
{
  // Samples stay in the reader's history until an executor, woken by this generation bump, takes
  // them.
  qz_executor::WakeSignal::instance().notify();
}

void SubscriptionCore::Listener::on_requested_incompatible_qos(
  dds::DataReader *, const dds::RequestedIncompatibleQosStatus & status)
{
  owner_.node_->log_warning(
    "New publisher discovered on topic '" + owner_.topic_name_ +
    "', offering incompatible QoS. No messages will be sent to it. Last incompatible policy: " +
    qz_dds::policy_name(status.last_policy_id));
}

}  // namespace rclcpp::detail
