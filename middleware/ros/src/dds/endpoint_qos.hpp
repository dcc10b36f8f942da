// rclcpp::QoS to DataWriter/DataReader QoS, with the settings rmw_fastrtps
// adds to every endpoint: synchronous publishing, reallocating history, no
// data sharing, XCDR1, and the type hash in USER_DATA.
#pragma once

#include <string>

#include <fastdds/dds/publisher/qos/DataWriterQos.hpp>
#include <fastdds/dds/subscriber/qos/DataReaderQos.hpp>

#include "rclcpp/qos.hpp"

namespace qz_dds
{

// "typehash=RIHS01_...;" or empty without a hash.
std::string type_hash_user_data(const char * type_hash);

// Throw std::invalid_argument for a depth DDS cannot hold.
eprosima::fastdds::dds::DataWriterQos writer_qos(const rclcpp::QoS & qos, const char * type_hash);
eprosima::fastdds::dds::DataReaderQos reader_qos(const rclcpp::QoS & qos, const char * type_hash);

// "RELIABILITY_QOS_POLICY", ... as rclcpp names them; "INVALID_QOS_POLICY" otherwise.
const char * policy_name(eprosima::fastdds::dds::QosPolicyId_t policy);

}  // namespace qz_dds
