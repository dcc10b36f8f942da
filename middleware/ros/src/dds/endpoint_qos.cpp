#include "dds/endpoint_qos.hpp"

#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace qz_dds
{

namespace
{

namespace dds = eprosima::fastdds::dds;

eprosima::fastrtps::Duration_t to_dds(std::chrono::nanoseconds duration)
{
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  if (seconds.count() > std::numeric_limits<std::int32_t>::max()) {
    return eprosima::fastrtps::c_TimeInfinite;
  }
  return eprosima::fastrtps::Duration_t(
    static_cast<std::int32_t>(seconds.count()), static_cast<std::uint32_t>((duration - seconds).count()));
}

// The policies both endpoint kinds share, applied as rmw_fastrtps maps them:
// SystemDefault and unspecified durations keep the DDS default.
template<typename EndpointQos>
void apply_policies(EndpointQos & out, const rclcpp::QoS & qos)
{
  switch (qos.history()) {
    case rclcpp::HistoryPolicy::KeepLast: out.history().kind = dds::KEEP_LAST_HISTORY_QOS; break;
    case rclcpp::HistoryPolicy::KeepAll: out.history().kind = dds::KEEP_ALL_HISTORY_QOS; break;
    default: break;
  }
  if (qos.depth() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::invalid_argument("failed to set history depth since the requested queue size exceeds the DDS type");
  }
  if (qos.depth() > 0 && static_cast<std::int32_t>(qos.depth()) > out.history().depth) {
    out.history().depth = static_cast<std::int32_t>(qos.depth());
  }

  switch (qos.reliability()) {
    case rclcpp::ReliabilityPolicy::Reliable: out.reliability().kind = dds::RELIABLE_RELIABILITY_QOS; break;
    case rclcpp::ReliabilityPolicy::BestEffort: out.reliability().kind = dds::BEST_EFFORT_RELIABILITY_QOS; break;
    default: break;
  }
  switch (qos.durability()) {
    case rclcpp::DurabilityPolicy::TransientLocal: out.durability().kind = dds::TRANSIENT_LOCAL_DURABILITY_QOS; break;
    case rclcpp::DurabilityPolicy::Volatile: out.durability().kind = dds::VOLATILE_DURABILITY_QOS; break;
    default: break;
  }
  if (qos.deadline().count() != 0) {
    out.deadline().period = to_dds(qos.deadline());
  }
  switch (qos.liveliness()) {
    case rclcpp::LivelinessPolicy::Automatic: out.liveliness().kind = dds::AUTOMATIC_LIVELINESS_QOS; break;
    case rclcpp::LivelinessPolicy::ManualByTopic: out.liveliness().kind = dds::MANUAL_BY_TOPIC_LIVELINESS_QOS; break;
    default: break;
  }
  if (qos.liveliness_lease_duration().count() != 0) {
    out.liveliness().lease_duration = to_dds(qos.liveliness_lease_duration());
    out.liveliness().announcement_period = to_dds(qos.liveliness_lease_duration() * 2 / 3);
  }

  out.endpoint().history_memory_policy = eprosima::fastrtps::rtps::PREALLOCATED_WITH_REALLOC_MEMORY_MODE;
  out.data_sharing().off();
}

void set_representation(dds::DataRepresentationQosPolicy & representation)
{
  representation.m_value.clear();
  representation.m_value.push_back(dds::XCDR_DATA_REPRESENTATION);
}

template<typename EndpointQos>
void apply_user_data(EndpointQos & out, const char * type_hash)
{
  const std::string text = type_hash_user_data(type_hash);
  out.user_data().data_vec(std::vector<eprosima::fastrtps::rtps::octet>(text.begin(), text.end()));
}

}  // namespace

std::string type_hash_user_data(const char * type_hash)
{
  if (type_hash == nullptr || *type_hash == '\0') {
    return {};
  }
  return std::string("typehash=") + type_hash + ";";
}

dds::DataWriterQos writer_qos(const rclcpp::QoS & qos, const char * type_hash)
{
  dds::DataWriterQos out = dds::DATAWRITER_QOS_DEFAULT;
  apply_policies(out, qos);
  if (qos.lifespan().count() != 0) {
    out.lifespan().duration = to_dds(qos.lifespan());
  }
  out.publish_mode().kind = dds::SYNCHRONOUS_PUBLISH_MODE;
  set_representation(out.representation());
  apply_user_data(out, type_hash);
  return out;
}

dds::DataReaderQos reader_qos(const rclcpp::QoS & qos, const char * type_hash)
{
  dds::DataReaderQos out = dds::DATAREADER_QOS_DEFAULT;
  apply_policies(out, qos);
  if (qos.lifespan().count() != 0) {
    out.lifespan().duration = to_dds(qos.lifespan());
  }
  set_representation(out.type_consistency().representation);
  apply_user_data(out, type_hash);
  return out;
}

const char * policy_name(dds::QosPolicyId_t policy)
{
  switch (policy) {
    case dds::DURABILITY_QOS_POLICY_ID: return "DURABILITY_QOS_POLICY";
    case dds::DEADLINE_QOS_POLICY_ID: return "DEADLINE_QOS_POLICY";
    case dds::LIVELINESS_QOS_POLICY_ID: return "LIVELINESS_QOS_POLICY";
    case dds::RELIABILITY_QOS_POLICY_ID: return "RELIABILITY_QOS_POLICY";
    case dds::HISTORY_QOS_POLICY_ID: return "HISTORY_QOS_POLICY";
    case dds::LIFESPAN_QOS_POLICY_ID: return "LIFESPAN_QOS_POLICY";
    default: return "INVALID_QOS_POLICY";
  }
}

}  // namespace qz_dds
