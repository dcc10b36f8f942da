// rclcpp::QoS and its mapping onto DDS endpoint QoS.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dds/endpoint_qos.hpp"
#include "rclcpp/qos.hpp"

namespace
{

using namespace std::chrono_literals;

// A depth-only QoS equals KeepLast with the same depth, and defaults to reliable, volatile,
// system-default liveliness, and zero deadline and lifespan.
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

// Every setter returns the QoS, so calls chain and a later call overrides an earlier one; keep_all
// reports depth 0.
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

  // SensorDataQoS is preset to depth 5 and best effort.
  const rclcpp::SensorDataQoS sensor;
  EXPECT_EQ(sensor.depth(), 5u);
  EXPECT_EQ(sensor.reliability(), rclcpp::ReliabilityPolicy::BestEffort);
}

// One row of the table: the rclcpp settings and the DDS reliability, durability, history and depth
// they must map to.
struct MappingCase
{
  const char * name;
  rclcpp::QoS qos;
  dds_reliability_kind_t reliability;
  dds_durability_kind_t durability;
  dds_history_kind_t history;
  int32_t depth;
};

// Value-initialised, so any field whose getter fails stays zero.
struct Policies
{
  dds_reliability_kind_t reliability{};
  dds_duration_t max_blocking{};
  dds_durability_kind_t durability{};
  dds_history_kind_t history{};
  int32_t depth = 0;
};

// Each dds_qget call returns false when its policy is not set; EXPECT_TRUE records that as a
// failure but the struct is still returned.
Policies policies_of(const qz_dds::QosPtr & qos)
{
  Policies out;
  EXPECT_TRUE(dds_qget_reliability(qos.get(), &out.reliability, &out.max_blocking));
  EXPECT_TRUE(dds_qget_durability(qos.get(), &out.durability));
  EXPECT_TRUE(dds_qget_history(qos.get(), &out.history, &out.depth));
  return out;
}

// The writer's and the reader's QoS for the same settings.
std::vector<qz_dds::QosPtr> both_kinds(const rclcpp::QoS & qos, const char * type_hash)
{
  // Index 0 is the writer QoS and index 1 the reader QoS, built from the same settings and hash so
  // that the same expectations apply to both.
  std::vector<qz_dds::QosPtr> both;
  both.push_back(qz_dds::writer_qos(qos, type_hash));
  both.push_back(qz_dds::reader_qos(qos, type_hash));
  return both;
}

// Returns "<unset>" when there is no USER_DATA policy; otherwise copies exactly size bytes, with
// no NUL assumed, and frees the buffer dds_qget_userdata allocated.
std::string user_data_of(const qz_dds::QosPtr & qos)
{
  void * value = nullptr;
  size_t size = 0;
  if (!dds_qget_userdata(qos.get(), &value, &size)) {
    return "<unset>";
  }
  std::string text(static_cast<const char *>(value), size);
  dds_free(value);
  return text;
}

TEST(EndpointQos, PoliciesMapOneToOneOnBothEndpointKinds)
{
  const std::vector<MappingCase> cases = {
    {"reliable volatile", rclcpp::QoS(10), DDS_RELIABILITY_RELIABLE, DDS_DURABILITY_VOLATILE,
     DDS_HISTORY_KEEP_LAST, 10},
    {"best effort transient", rclcpp::QoS(3).best_effort().transient_local(),
     DDS_RELIABILITY_BEST_EFFORT, DDS_DURABILITY_TRANSIENT_LOCAL, DDS_HISTORY_KEEP_LAST, 3},
    {"depth 1", rclcpp::QoS(1), DDS_RELIABILITY_RELIABLE, DDS_DURABILITY_VOLATILE,
     DDS_HISTORY_KEEP_LAST, 1},
    {"keep all", rclcpp::QoS(rclcpp::KeepAll()), DDS_RELIABILITY_RELIABLE, DDS_DURABILITY_VOLATILE,
     DDS_HISTORY_KEEP_ALL, 1},
    // Depth 0 leaves the DDS default of 1, as the ROS middlewares do.
    {"depth 0", rclcpp::QoS(rclcpp::KeepLast(0)), DDS_RELIABILITY_RELIABLE, DDS_DURABILITY_VOLATILE,
     DDS_HISTORY_KEEP_LAST, 1},
  };
  // Depth is compared only for keep-last, so the 1 in the "keep all" row is never checked.
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto & qos : both_kinds(c.qos, "RIHS01_ab")) {
      const Policies mapped = policies_of(qos);
      EXPECT_EQ(mapped.reliability, c.reliability);
      EXPECT_EQ(mapped.durability, c.durability);
      EXPECT_EQ(mapped.history, c.history);
      if (c.history == DDS_HISTORY_KEEP_LAST) {
        EXPECT_EQ(mapped.depth, c.depth);
      }
      // max_blocking is checked only for reliable cases.
      if (c.reliability == DDS_RELIABILITY_RELIABLE) {
        // What rmw_fastrtps announces too: the DDS default blocking time.
        EXPECT_EQ(mapped.max_blocking, DDS_MSECS(100));
      }
    }
  }
}

// SystemDefaultsQoS leaves reliability and durability unset on both endpoint kinds, so their
// getters return false and DDS falls back to its own defaults; a null hash is accepted.
TEST(EndpointQos, SystemDefaultLeavesTheDdsDefault)
{
  const rclcpp::SystemDefaultsQoS qos;
  for (const auto & mapped : both_kinds(qos, nullptr)) {
    dds_reliability_kind_t reliability{};
    dds_duration_t blocking{};
    dds_durability_kind_t durability{};
    EXPECT_FALSE(dds_qget_reliability(mapped.get(), &reliability, &blocking));
    EXPECT_FALSE(dds_qget_durability(mapped.get(), &durability));
  }
}

// The writer carries exactly one data representation, XCDR1, and USER_DATA "typehash=<hash>;".
TEST(EndpointQos, Xcdr1AndTypeHashAreApplied)
{
  const auto writer = qz_dds::writer_qos(rclcpp::QoS(10), "RIHS01_df66");
  uint32_t count = 0;
  dds_data_representation_id_t * values = nullptr;
  ASSERT_TRUE(dds_qget_data_representation(writer.get(), &count, &values));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(values[0], DDS_DATA_REPRESENTATION_XCDR1);
  dds_free(values);
  EXPECT_EQ(user_data_of(writer), "typehash=RIHS01_df66;");

  // An empty hash sets no USER_DATA at all, yet the reader still gets one data representation.
  const auto reader = qz_dds::reader_qos(rclcpp::QoS(10), "");
  EXPECT_EQ(user_data_of(reader), "<unset>");
  ASSERT_TRUE(dds_qget_data_representation(reader.get(), &count, &values));
  EXPECT_EQ(count, 1u);
  dds_free(values);
}

// Deadline, lifespan and liveliness stay unset unless given; 1500ms maps to DDS_MSECS(1500), and
// ManualByTopic maps to DDS_LIVELINESS_MANUAL_BY_TOPIC.
TEST(EndpointQos, DurationsAreSetOnlyWhenSpecified)
{
  const auto plain = qz_dds::writer_qos(rclcpp::QoS(1), nullptr);
  dds_duration_t duration = 0;
  EXPECT_FALSE(dds_qget_deadline(plain.get(), &duration));
  EXPECT_FALSE(dds_qget_lifespan(plain.get(), &duration));
  dds_liveliness_kind_t liveliness{};
  EXPECT_FALSE(dds_qget_liveliness(plain.get(), &liveliness, &duration));

  rclcpp::QoS qos(1);
  qos.deadline(1500ms)
    .lifespan(10s)
    .liveliness(rclcpp::LivelinessPolicy::ManualByTopic)
    .liveliness_lease_duration(3s);
  const auto writer = qz_dds::writer_qos(qos, nullptr);
  ASSERT_TRUE(dds_qget_deadline(writer.get(), &duration));
  EXPECT_EQ(duration, DDS_MSECS(1500));
  ASSERT_TRUE(dds_qget_lifespan(writer.get(), &duration));
  EXPECT_EQ(duration, DDS_SECS(10));
  ASSERT_TRUE(dds_qget_liveliness(writer.get(), &liveliness, &duration));
  EXPECT_EQ(liveliness, DDS_LIVELINESS_MANUAL_BY_TOPIC);
  EXPECT_EQ(duration, DDS_SECS(3));

  // A lease without a kind keeps the default kind.
  const auto lease_only = qz_dds::writer_qos(rclcpp::QoS(1).liveliness_lease_duration(2s), nullptr);
  ASSERT_TRUE(dds_qget_liveliness(lease_only.get(), &liveliness, &duration));
  EXPECT_EQ(liveliness, DDS_LIVELINESS_AUTOMATIC);
  EXPECT_EQ(duration, DDS_SECS(2));
}

// The DDS depth is an int32_t: 2^31 = 2147483648 exceeds INT32_MAX and throws
// std::invalid_argument, while 2^31 − 1 = 2147483647 still fits.
TEST(EndpointQos, DepthBeyondDdsRangeIsRejected)
{
  EXPECT_THROW(
    qz_dds::writer_qos(rclcpp::QoS(std::size_t{1} << 31), nullptr), std::invalid_argument);
  EXPECT_NO_THROW(qz_dds::writer_qos(rclcpp::QoS((std::size_t{1} << 31) - 1), nullptr));
}

// Policy ids map to rclcpp's policy names, and a policy it does not name, such as ownership, maps
// to "INVALID_QOS_POLICY".
TEST(EndpointQos, PolicyNamesAreRclcpps)
{
  EXPECT_STREQ(qz_dds::policy_name(DDS_RELIABILITY_QOS_POLICY_ID), "RELIABILITY_QOS_POLICY");
  EXPECT_STREQ(qz_dds::policy_name(DDS_DURABILITY_QOS_POLICY_ID), "DURABILITY_QOS_POLICY");
  EXPECT_STREQ(qz_dds::policy_name(DDS_OWNERSHIP_QOS_POLICY_ID), "INVALID_QOS_POLICY");
}

}  // namespace
