/*
 * Turns an rclcpp::QoS into a Cyclone dds_qos_t for writers and readers, which both go through the
 * same endpoint_qos builder and so get identical settings. Each policy whose rclcpp value is
 * neither of the two it maps is left unset, so Cyclone's default applies. Every endpoint also gets
 * XCDR1 as its only data representation and, when a type hash is given, a USER_DATA string built
 * by type_hash_user_data. policy_name maps Cyclone policy ids back to the names rclcpp uses when
 * reporting incompatible QoS.
 */
#include "dds/endpoint_qos.hpp"

#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace qz_dds
{

namespace
{

// The count is compared with DDS_INFINITY directly, so rclcpp's largest durations come out
// infinite rather than as a huge finite value.
dds_duration_t to_dds(std::chrono::nanoseconds duration)
{
  // Durations beyond what DDS counts are infinite, as in the ROS middlewares.
  return duration.count() >= DDS_INFINITY ? DDS_INFINITY
                                          : static_cast<dds_duration_t>(duration.count());
}

// SystemDefault and unspecified durations keep the DDS default, as the ROS
// middlewares map them; KEEP_LAST 0 keeps the default depth 1.
QosPtr endpoint_qos(const rclcpp::QoS & qos, const char * type_hash)
{
  // The check runs before any QoS is allocated; for example, a depth of 2^31 throws here and
  // nothing needs freeing.
  if (qos.depth() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::invalid_argument(
      "failed to set history depth since the requested queue size exceeds the DDS type");
  }
  // From here the QoS belongs to QosPtr and is freed with dds_delete_qos once the caller drops it.
  QosPtr out(dds_create_qos());
  switch (qos.history()) {
    case rclcpp::HistoryPolicy::KeepLast:
      // Depth 10 gives KEEP_LAST 10, while depth 0 gives KEEP_LAST 1.
      dds_qset_history(
        out.get(), DDS_HISTORY_KEEP_LAST,
        qos.depth() > 0 ? static_cast<std::int32_t>(qos.depth()) : 1);
      break;
    case rclcpp::HistoryPolicy::KeepAll:
      // The depth argument has no meaning for KEEP_ALL, so a placeholder 1 is passed.
      dds_qset_history(out.get(), DDS_HISTORY_KEEP_ALL, 1);
      break;
    // Any other history value leaves history unset, and the durability service below then stays at
    // its default too.
    default:
      break;
  }
  // The DDS defaults: a writer blocks up to 100 ms on a full history.
  switch (qos.reliability()) {
    case rclcpp::ReliabilityPolicy::Reliable:
      dds_qset_reliability(out.get(), DDS_RELIABILITY_RELIABLE, DDS_MSECS(100));
      break;
    case rclcpp::ReliabilityPolicy::BestEffort:
      // Best effort never blocks, so the blocking time is 0.
      dds_qset_reliability(out.get(), DDS_RELIABILITY_BEST_EFFORT, 0);
      break;
    default:
      break;
  }
  switch (qos.durability()) {
    case rclcpp::DurabilityPolicy::TransientLocal:
      dds_qset_durability(out.get(), DDS_DURABILITY_TRANSIENT_LOCAL);
      // Cyclone keeps for late joiners what the durability service history
      // says (default: the last sample); keep the endpoint's whole history.
      if (qos.history() == rclcpp::HistoryPolicy::KeepAll) {
        // Every limit is unlimited, so late joiners can receive everything the writer still holds.
        dds_qset_durability_service(
          out.get(), 0, DDS_HISTORY_KEEP_ALL, DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED,
          DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED);
      } else if (qos.history() == rclcpp::HistoryPolicy::KeepLast && qos.depth() > 0) {
        // KEEP_LAST 5 keeps 5 samples for late joiners; KEEP_LAST 0 falls through and keeps the
        // default.
        dds_qset_durability_service(
          out.get(), 0, DDS_HISTORY_KEEP_LAST, static_cast<std::int32_t>(qos.depth()),
          DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED);
      }
      break;
    case rclcpp::DurabilityPolicy::Volatile:
      dds_qset_durability(out.get(), DDS_DURABILITY_VOLATILE);
      break;
    default:
      break;
  }
  // A zero duration means unspecified, so the default deadline is kept.
  if (qos.deadline().count() != 0) {
    dds_qset_deadline(out.get(), to_dds(qos.deadline()));
  }
  if (qos.lifespan().count() != 0) {
    dds_qset_lifespan(out.get(), to_dds(qos.lifespan()));
  }
  // A zero lease means unspecified and becomes an infinite lease.
  const dds_duration_t lease = qos.liveliness_lease_duration().count() != 0
                                 ? to_dds(qos.liveliness_lease_duration())
                                 : DDS_INFINITY;
  switch (qos.liveliness()) {
    case rclcpp::LivelinessPolicy::Automatic:
      dds_qset_liveliness(out.get(), DDS_LIVELINESS_AUTOMATIC, lease);
      break;
    case rclcpp::LivelinessPolicy::ManualByTopic:
      dds_qset_liveliness(out.get(), DDS_LIVELINESS_MANUAL_BY_TOPIC, lease);
      break;
    default:
      // Other liveliness values set AUTOMATIC only when a lease was given; otherwise liveliness is
      // left unset.
      if (qos.liveliness_lease_duration().count() != 0) {
        dds_qset_liveliness(out.get(), DDS_LIVELINESS_AUTOMATIC, lease);
      }
      break;
  }

  // XCDR1 is the only representation offered, matching the encapsulation the type support writes.
  const dds_data_representation_id_t xcdr1 = DDS_DATA_REPRESENTATION_XCDR1;
  dds_qset_data_representation(out.get(), 1, &xcdr1);
  const std::string user_data = type_hash_user_data(type_hash);
  if (!user_data.empty()) {
    dds_qset_userdata(out.get(), user_data.data(), user_data.size());
  }
  return out;
}

}  // namespace

std::string type_hash_user_data(const char * type_hash)
{
  // A null or empty hash yields an empty string, and endpoint_qos then skips USER_DATA.
  if (type_hash == nullptr || *type_hash == '\0') {
    return {};
  }
  // For example, "RIHS01_ab" becomes "typehash=RIHS01_ab;".
  return std::string("typehash=") + type_hash + ";";
}

QosPtr writer_qos(const rclcpp::QoS & qos, const char * type_hash)
{
  return endpoint_qos(qos, type_hash);
}

QosPtr reader_qos(const rclcpp::QoS & qos, const char * type_hash)
{
  return endpoint_qos(qos, type_hash);
}

// Only these six policies have names; any other id reports INVALID_QOS_POLICY.
const char * policy_name(dds_qos_policy_id_t policy)
{
  switch (policy) {
    case DDS_DURABILITY_QOS_POLICY_ID:
      return "DURABILITY_QOS_POLICY";
    case DDS_DEADLINE_QOS_POLICY_ID:
      return "DEADLINE_QOS_POLICY";
    case DDS_LIVELINESS_QOS_POLICY_ID:
      return "LIVELINESS_QOS_POLICY";
    case DDS_RELIABILITY_QOS_POLICY_ID:
      return "RELIABILITY_QOS_POLICY";
    case DDS_HISTORY_QOS_POLICY_ID:
      return "HISTORY_QOS_POLICY";
    case DDS_LIFESPAN_QOS_POLICY_ID:
      return "LIFESPAN_QOS_POLICY";
    default:
      return "INVALID_QOS_POLICY";
  }
}

}  // namespace qz_dds
