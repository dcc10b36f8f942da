/*
 * Checks that RegisterBuiltinTypesIn makes exactly the expected registrations, in order.
 * RecordingRegistry offers the same Register<RosT, ProtoT>(type_name) shape that the function
 * calls, so each call becomes a row holding the name and the type_index of both types. Row builds
 * the expected rows the same way. The test first compares counts and then compares row by row, so
 * the first difference is reported with its position.
 */
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "BuiltinTypes.hpp"

namespace QzRos2Bridge {
namespace {

// One registration: the ROS type name, the ROS C++ type, and the protobuf wire type it maps to.
struct Registration {
  std::string type_name;
  std::type_index ros_type;
  std::type_index wire_type;

  // The defaulted comparison checks all three fields, so a right name with a wrong wire type still
  // fails.
  bool operator==(const Registration&) const = default;
};

// Needs no base class: RegisterBuiltinTypesIn is a template and only needs a matching Register
// member.
struct RecordingRegistry {
  template <typename RosT, typename ProtoT>
  void Register(const std::string& type_name) {
    made.push_back({type_name, typeid(RosT), typeid(ProtoT)});
  }

  std::vector<Registration> made;
};

template <typename RosT, typename ProtoT>
Registration Row(const char* type_name) {
  return {type_name, typeid(RosT), typeid(ProtoT)};
}

TEST(BuiltinTypes, RegistersTheTwentySevenPairsInOrder) {
  namespace geo = geometry_msgs::msg;
  namespace sen = sensor_msgs::msg;
  namespace std_ = std_msgs::msg;
  // Point maps to qz_zenoh::Vector3, the same wire type as geometry_msgs Vector3, so two rows
  // share one wire type. The list has 6 sensor, 10 geometry, 1 nav, 9 std and 1 trajectory rows:
  // 27 in all.
  const std::vector<Registration> expected = {
      Row<sen::BatteryState, qz_zenoh::BatteryState>("sensor_msgs/msg/BatteryState"),
      Row<sen::Imu, qz_zenoh::Imu>("sensor_msgs/msg/Imu"),
      Row<sen::JointState, qz_zenoh::JointState>("sensor_msgs/msg/JointState"),
      Row<sen::LaserScan, qz_zenoh::LaserScan>("sensor_msgs/msg/LaserScan"),
      Row<sen::Range, qz_zenoh::Range>("sensor_msgs/msg/Range"),
      Row<sen::Temperature, qz_zenoh::Temperature>("sensor_msgs/msg/Temperature"),
      Row<geo::Point, qz_zenoh::Vector3>("geometry_msgs/msg/Point"),
      Row<geo::Pose, qz_zenoh::Pose>("geometry_msgs/msg/Pose"),
      Row<geo::PoseStamped, qz_zenoh::PoseStamped>("geometry_msgs/msg/PoseStamped"),
      Row<geo::Quaternion, qz_zenoh::Quaternion>("geometry_msgs/msg/Quaternion"),
      Row<geo::TransformStamped, qz_zenoh::TransformStamped>("geometry_msgs/msg/TransformStamped"),
      Row<geo::Twist, qz_zenoh::Twist>("geometry_msgs/msg/Twist"),
      Row<geo::TwistStamped, qz_zenoh::TwistStamped>("geometry_msgs/msg/TwistStamped"),
      Row<geo::Vector3, qz_zenoh::Vector3>("geometry_msgs/msg/Vector3"),
      Row<geo::Wrench, qz_zenoh::Wrench>("geometry_msgs/msg/Wrench"),
      Row<geo::WrenchStamped, qz_zenoh::WrenchStamped>("geometry_msgs/msg/WrenchStamped"),
      Row<nav_msgs::msg::Odometry, qz_zenoh::Odometry>("nav_msgs/msg/Odometry"),
      Row<std_::Bool, qz_zenoh::Bool>("std_msgs/msg/Bool"),
      Row<std_::Empty, qz_zenoh::Empty>("std_msgs/msg/Empty"),
      Row<std_::Float32, qz_zenoh::Float32>("std_msgs/msg/Float32"),
      Row<std_::Float64, qz_zenoh::Float64>("std_msgs/msg/Float64"),
      Row<std_::Int32, qz_zenoh::Int32>("std_msgs/msg/Int32"),
      Row<std_::Int64, qz_zenoh::Int64>("std_msgs/msg/Int64"),
      Row<std_::String, qz_zenoh::String>("std_msgs/msg/String"),
      Row<std_::UInt8, qz_zenoh::UInt8>("std_msgs/msg/UInt8"),
      Row<std_::UInt32, qz_zenoh::UInt32>("std_msgs/msg/UInt32"),
      Row<trajectory_msgs::msg::JointTrajectoryPoint, qz_zenoh::JointTrajectoryPoint>(
          "trajectory_msgs/msg/JointTrajectoryPoint"),
  };
  RecordingRegistry registry;
  RegisterBuiltinTypesIn(registry);
  // Asserted first so the indexed loop below cannot read past the end of either vector.
  ASSERT_EQ(registry.made.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The message counts rows from 1 and names both sides, so an out-of-order registration shows
    // which names were swapped.
    EXPECT_EQ(registry.made[i], expected[i])
        << "row " << i + 1 << ": " << expected[i].type_name << " vs " << registry.made[i].type_name;
  }
}

}  // namespace
}  // namespace QzRos2Bridge
