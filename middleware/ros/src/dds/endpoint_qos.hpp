// rclcpp::QoS to DataWriter/DataReader QoS, with the settings the ROS
// middlewares add to every endpoint: XCDR1 and the type hash in USER_DATA.
#pragma once

#include <memory>
#include <string>

#include <dds/dds.h>

#include "rclcpp/qos.hpp"

namespace qz_dds
{

struct QosDeleter
{
  void operator()(dds_qos_t * qos) const
  {
    dds_delete_qos(qos);
  }
};
using QosPtr = std::unique_ptr<dds_qos_t, QosDeleter>;

// "typehash=RIHS01_...;" or empty without a hash.
std::string type_hash_user_data(const char * type_hash);

// Throw std::invalid_argument for a depth DDS cannot hold.
QosPtr writer_qos(const rclcpp::QoS & qos, const char * type_hash);
QosPtr reader_qos(const rclcpp::QoS & qos, const char * type_hash);

// "RELIABILITY_QOS_POLICY", ... as rclcpp names them; "INVALID_QOS_POLICY" otherwise.
const char * policy_name(dds_qos_policy_id_t policy);

}  // namespace qz_dds
