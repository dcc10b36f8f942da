// rclcpp::QoS and its mapping onto DDS endpoint QoS.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dds/endpoint_qos.hpp"
#include "rclcpp/qos.hpp"

namespace
{

namespace dds = eprosima::fastdds::dds;
using namespace std::chrono_literals;

TEST(QoS, DefaultsAreTheRosDefaultProfile)
{
  const rclcpp::QoS qos(7);
  EXPECT_EQ(qos.history(), rclcpp::HistoryPolicy::KeepLast);
  EXPECT_EQ(qos.depth(), 7u);
  EXPECT_EQ(qos.reliability(), rclcpp::ReliabilityPolicy::Reliable);
  EXPECT_EQ(qos.durability(), rclcpp::DurabilityPolicy::Volatile);
  EXPECT_EQ(qos.liveliness(), rclcpp::LivelinessPolicy::SystemDefault);
  EXPECT_EQ(qos.deadline(), 0ns);
  EXPECT_EQ(qos.lifespan(), 0ns);
  EXPECT_EQ(qos, rclcpp::QoS(rclcpp::KeepLast(7)));
}

TEST(QoS, SettersChainAndLastOneWins)
{
  rclcpp::QoS qos(1);
  qos.best_effort().transient_local().keep_last(4).reliable().durability_volatile();
  EXPECT_EQ(qos.reliability(), rclcpp::ReliabilityPolicy::Reliable);
  EXPECT_EQ(qos.durability(), rclcpp::DurabilityPolicy::Volatile);
  EXPECT_EQ(qos.depth(), 4u);

  qos.keep_all();
  EXPECT_EQ(qos.history(), rclcpp::HistoryPolicy::KeepAll);
  EXPECT_EQ(qos.depth(), 0u);

  const rclcpp::SensorDataQoS sensor;
  EXPECT_EQ(sensor.depth(), 5u);
  EXPECT_EQ(sensor.reliability(), rclcpp::ReliabilityPolicy::BestEffort);
}

struct MappingCase
{
  const char * name;
  rclcpp::QoS qos;
  dds::ReliabilityQosPolicyKind reliability;
  dds::DurabilityQosPolicyKind durability;
  dds::HistoryQosPolicyKind history;
  int32_t depth;
};

TEST(EndpointQos, PoliciesMapOneToOneOnBothEndpointKinds)
{
  const std::vector<MappingCase> cases = {
    {"reliable volatile", rclcpp::QoS(10), dds::RELIABLE_RELIABILITY_QOS, dds::VOLATILE_DURABILITY_QOS,
     dds::KEEP_LAST_HISTORY_QOS, 10},
    {"best effort transient", rclcpp::QoS(3).best_effort().transient_local(), dds::BEST_EFFORT_RELIABILITY_QOS,
     dds::TRANSIENT_LOCAL_DURABILITY_QOS, dds::KEEP_LAST_HISTORY_QOS, 3},
    {"depth 1", rclcpp::QoS(1), dds::RELIABLE_RELIABILITY_QOS, dds::VOLATILE_DURABILITY_QOS,
     dds::KEEP_LAST_HISTORY_QOS, 1},
    {"keep all", rclcpp::QoS(rclcpp::KeepAll()), dds::RELIABLE_RELIABILITY_QOS, dds::VOLATILE_DURABILITY_QOS,
     dds::KEEP_ALL_HISTORY_QOS, 1},
    // Depth 0 leaves the DDS default of 1, as rmw_fastrtps does.
    {"depth 0", rclcpp::QoS(rclcpp::KeepLast(0)), dds::RELIABLE_RELIABILITY_QOS, dds::VOLATILE_DURABILITY_QOS,
     dds::KEEP_LAST_HISTORY_QOS, 1},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    const auto writer = qz_dds::writer_qos(c.qos, "RIHS01_ab");
    const auto reader = qz_dds::reader_qos(c.qos, "RIHS01_ab");
    EXPECT_EQ(writer.reliability().kind, c.reliability);
    EXPECT_EQ(reader.reliability().kind, c.reliability);
    EXPECT_EQ(writer.durability().kind, c.durability);
    EXPECT_EQ(reader.durability().kind, c.durability);
    EXPECT_EQ(writer.history().kind, c.history);
    EXPECT_EQ(reader.history().kind, c.history);
    EXPECT_EQ(writer.history().depth, c.depth);
    EXPECT_EQ(reader.history().depth, c.depth);
  }
}

TEST(EndpointQos, SystemDefaultLeavesTheDdsDefault)
{
  const rclcpp::SystemDefaultsQoS qos;
  const auto reader = qz_dds::reader_qos(qos, nullptr);
  const auto writer = qz_dds::writer_qos(qos, nullptr);
  EXPECT_EQ(reader.reliability().kind, dds::DATAREADER_QOS_DEFAULT.reliability().kind);
  EXPECT_EQ(writer.reliability().kind, dds::DATAWRITER_QOS_DEFAULT.reliability().kind);
  EXPECT_EQ(writer.durability().kind, dds::DATAWRITER_QOS_DEFAULT.durability().kind);
}

TEST(EndpointQos, RmwSettingsAndTypeHashAreApplied)
{
  const auto writer = qz_dds::writer_qos(rclcpp::QoS(10), "RIHS01_df66");
  EXPECT_EQ(writer.publish_mode().kind, dds::SYNCHRONOUS_PUBLISH_MODE);
  EXPECT_EQ(writer.endpoint().history_memory_policy,
            eprosima::fastrtps::rtps::PREALLOCATED_WITH_REALLOC_MEMORY_MODE);
  EXPECT_EQ(writer.data_sharing().kind(), dds::OFF);
  ASSERT_EQ(writer.representation().m_value.size(), 1u);
  EXPECT_EQ(writer.representation().m_value[0], dds::XCDR_DATA_REPRESENTATION);
  const auto & user_data = writer.user_data().data_vec();
  EXPECT_EQ(std::string(user_data.begin(), user_data.end()), "typehash=RIHS01_df66;");

  const auto reader = qz_dds::reader_qos(rclcpp::QoS(10), "");
  EXPECT_TRUE(reader.user_data().data_vec().empty());
  EXPECT_EQ(reader.data_sharing().kind(), dds::OFF);
}

TEST(EndpointQos, DurationsAreSetOnlyWhenSpecified)
{
  const auto plain = qz_dds::writer_qos(rclcpp::QoS(1), nullptr);
  EXPECT_EQ(plain.deadline().period, dds::DATAWRITER_QOS_DEFAULT.deadline().period);
  EXPECT_EQ(plain.lifespan().duration, dds::DATAWRITER_QOS_DEFAULT.lifespan().duration);

  rclcpp::QoS qos(1);
  qos.deadline(1500ms).lifespan(10s).liveliness(rclcpp::LivelinessPolicy::ManualByTopic)
    .liveliness_lease_duration(3s);
  const auto writer = qz_dds::writer_qos(qos, nullptr);
  EXPECT_EQ(writer.deadline().period.seconds, 1);
  EXPECT_EQ(writer.deadline().period.nanosec, 500000000u);
  EXPECT_EQ(writer.lifespan().duration.seconds, 10);
  EXPECT_EQ(writer.liveliness().kind, dds::MANUAL_BY_TOPIC_LIVELINESS_QOS);
  EXPECT_EQ(writer.liveliness().lease_duration.seconds, 3);
  // The announcement period is two thirds of the lease.
  EXPECT_EQ(writer.liveliness().announcement_period.seconds, 2);
  EXPECT_EQ(writer.liveliness().announcement_period.nanosec, 0u);
}

TEST(EndpointQos, DepthBeyondDdsRangeIsRejected)
{
  EXPECT_THROW(qz_dds::writer_qos(rclcpp::QoS(std::size_t{1} << 31), nullptr), std::invalid_argument);
  EXPECT_NO_THROW(qz_dds::writer_qos(rclcpp::QoS((std::size_t{1} << 31) - 1), nullptr));
}

TEST(EndpointQos, PolicyNamesAreRclcpps)
{
  EXPECT_STREQ(qz_dds::policy_name(dds::RELIABILITY_QOS_POLICY_ID), "RELIABILITY_QOS_POLICY");
  EXPECT_STREQ(qz_dds::policy_name(dds::DURABILITY_QOS_POLICY_ID), "DURABILITY_QOS_POLICY");
  EXPECT_STREQ(qz_dds::policy_name(dds::OWNERSHIP_QOS_POLICY_ID), "INVALID_QOS_POLICY");
}

}  // namespace
