// Every bridged type out of ROS onto the wire and back: each carried field
// comes back unchanged.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WireBytes.hpp"
#include "conversions/Conversions.hpp"

namespace QzRos2Bridge
{
namespace
{

using testing::FixedClock;

constexpr std::int32_t kSec = 1700000000;
constexpr std::uint32_t kNanosec = 123456789;

std_msgs::msg::Header SampleHeader(const std::string & frame_id)
{
  std_msgs::msg::Header header;
  header.stamp.sec = kSec;
  header.stamp.nanosec = kNanosec;
  header.frame_id = frame_id;
  return header;
}

template<typename ProtoT, typename RosT>
::testing::AssertionResult RoundTrips(const RosT & original)
{
  ProtoT wire;
  ToProto(original, wire);
  ProtoT received;
  if (!received.ParseFromString(wire.SerializeAsString())) {
    return ::testing::AssertionFailure() << "payload does not parse";
  }
  // The clock gives back the sent stamp, so a whole-message compare works.
  const FixedClock clock(kSec, kNanosec);
  RosT back;
  if constexpr (requires {ToRos(received, back, clock);}) {
    ToRos(received, back, clock);
  } else {
    ToRos(received, back);
  }
  if (!(back == original)) {
    return ::testing::AssertionFailure() << "message changed on the way";
  }
  return ::testing::AssertionSuccess();
}

struct RoundTripCase
{
  const char * type_name;
  std::function<::testing::AssertionResult()> run;
};

template<typename ProtoT, typename RosT>
RoundTripCase Case(const char * type_name, RosT message)
{
  return {type_name, [message] {return RoundTrips<ProtoT>(message);}};
}

geometry_msgs::msg::Quaternion SampleRotation() {return {0.1, -0.2, 0.3, -0.9};}
geometry_msgs::msg::Vector3 SampleVector(double base) {return {base, -base * 2, base / 3};}
geometry_msgs::msg::Point SamplePoint() {return {-1.25, 2.5, 1e-300};}

geometry_msgs::msg::Pose SamplePose()
{
  geometry_msgs::msg::Pose pose;
  pose.position = SamplePoint();
  pose.orientation = SampleRotation();
  return pose;
}

geometry_msgs::msg::Twist SampleTwist()
{
  geometry_msgs::msg::Twist twist;
  twist.linear = SampleVector(1.5);
  twist.angular = SampleVector(-0.75);
  return twist;
}

geometry_msgs::msg::Wrench SampleWrench()
{
  geometry_msgs::msg::Wrench wrench;
  wrench.force = SampleVector(10.0);
  wrench.torque = SampleVector(-3.0);
  return wrench;
}

std::vector<RoundTripCase> AllTypes()
{
  std::vector<RoundTripCase> cases;

  sensor_msgs::msg::BatteryState battery;
  battery.header = SampleHeader("");  // no frame id on the wire
  battery.voltage = 12.5f;
  battery.temperature = -4.0f;
  battery.current = -0.5f;
  battery.charge = 1.0f;
  battery.capacity = 2.0f;
  battery.design_capacity = 2.5f;
  battery.percentage = 0.4f;
  battery.power_supply_status = 2;
  battery.power_supply_health = 255;
  battery.power_supply_technology = 3;
  battery.present = true;
  battery.cell_voltage = {3.1f, 3.2f, 3.3f};
  battery.cell_temperature = {20.0f};
  battery.location = "slot 1";
  battery.serial_number = "SN-42";
  cases.push_back(Case<qz_zenoh::BatteryState>("sensor_msgs/msg/BatteryState", battery));

  sensor_msgs::msg::Imu imu;
  imu.header = SampleHeader("imu_link");
  imu.orientation = SampleRotation();
  imu.angular_velocity = SampleVector(0.01);
  imu.linear_acceleration = SampleVector(9.81);
  cases.push_back(Case<qz_zenoh::Imu>("sensor_msgs/msg/Imu", imu));

  sensor_msgs::msg::JointState joints;
  joints.header = SampleHeader("");
  joints.name = {"shoulder", "", "elbow"};
  joints.position = {0.5, -0.5};
  joints.velocity = {};
  joints.effort = {1.0, 2.0, 3.0, 4.0};
  cases.push_back(Case<qz_zenoh::JointState>("sensor_msgs/msg/JointState", joints));

  sensor_msgs::msg::LaserScan scan;
  scan.header = SampleHeader("laser");
  scan.angle_min = -1.5f;
  scan.angle_max = 1.5f;
  scan.angle_increment = 0.01f;
  scan.time_increment = 1e-5f;
  scan.scan_time = 0.1f;
  scan.range_min = 0.05f;
  scan.range_max = 30.0f;
  scan.ranges = std::vector<float>(1081, 2.5f);
  scan.intensities = {0.0f, 7.0f};
  cases.push_back(Case<qz_zenoh::LaserScan>("sensor_msgs/msg/LaserScan", scan));

  sensor_msgs::msg::Range range;
  range.header = SampleHeader("sonar");
  range.radiation_type = 1;
  range.field_of_view = 0.3f;
  range.min_range = 0.02f;
  range.max_range = 4.0f;
  range.range = 1.75f;
  cases.push_back(Case<qz_zenoh::Range>("sensor_msgs/msg/Range", range));

  sensor_msgs::msg::Temperature temperature;
  temperature.header = SampleHeader("probe");
  temperature.temperature = -40.125;
  temperature.variance = 0.01;
  cases.push_back(Case<qz_zenoh::Temperature>("sensor_msgs/msg/Temperature", temperature));

  cases.push_back(Case<qz_zenoh::Vector3>("geometry_msgs/msg/Point", SamplePoint()));
  cases.push_back(Case<qz_zenoh::Pose>("geometry_msgs/msg/Pose", SamplePose()));

  geometry_msgs::msg::PoseStamped pose_stamped;
  pose_stamped.header = SampleHeader("map");
  pose_stamped.pose = SamplePose();
  cases.push_back(Case<qz_zenoh::PoseStamped>("geometry_msgs/msg/PoseStamped", pose_stamped));

  cases.push_back(Case<qz_zenoh::Quaternion>("geometry_msgs/msg/Quaternion", SampleRotation()));

  geometry_msgs::msg::TransformStamped transform;
  transform.header = SampleHeader("world");
  transform.child_frame_id = "gripper";
  transform.transform.translation = SampleVector(0.25);
  transform.transform.rotation = SampleRotation();
  cases.push_back(
    Case<qz_zenoh::TransformStamped>("geometry_msgs/msg/TransformStamped", transform));

  cases.push_back(Case<qz_zenoh::Twist>("geometry_msgs/msg/Twist", SampleTwist()));

  geometry_msgs::msg::TwistStamped twist_stamped;
  twist_stamped.header = SampleHeader("base_link");
  twist_stamped.twist = SampleTwist();
  cases.push_back(
    Case<qz_zenoh::TwistStamped>("geometry_msgs/msg/TwistStamped", twist_stamped));

  cases.push_back(Case<qz_zenoh::Vector3>("geometry_msgs/msg/Vector3", SampleVector(-7.0)));
  cases.push_back(Case<qz_zenoh::Wrench>("geometry_msgs/msg/Wrench", SampleWrench()));

  geometry_msgs::msg::WrenchStamped wrench_stamped;
  wrench_stamped.header = SampleHeader("tool0");
  wrench_stamped.wrench = SampleWrench();
  cases.push_back(
    Case<qz_zenoh::WrenchStamped>("geometry_msgs/msg/WrenchStamped", wrench_stamped));

  nav_msgs::msg::Odometry odometry;
  odometry.header = SampleHeader("odom");
  odometry.child_frame_id = "base_footprint";
  odometry.pose.pose = SamplePose();
  odometry.twist.twist = SampleTwist();
  cases.push_back(Case<qz_zenoh::Odometry>("nav_msgs/msg/Odometry", odometry));

  cases.push_back(Case<qz_zenoh::Bool>("std_msgs/msg/Bool", std_msgs::msg::Bool{true}));
  cases.push_back(Case<qz_zenoh::Empty>("std_msgs/msg/Empty", std_msgs::msg::Empty{}));
  cases.push_back(Case<qz_zenoh::Float32>("std_msgs/msg/Float32", std_msgs::msg::Float32{-3.5f}));
  cases.push_back(Case<qz_zenoh::Float64>("std_msgs/msg/Float64", std_msgs::msg::Float64{1e-310}));
  cases.push_back(
    Case<qz_zenoh::Int32>("std_msgs/msg/Int32", std_msgs::msg::Int32{-2147483647 - 1}));
  cases.push_back(
    Case<qz_zenoh::Int64>("std_msgs/msg/Int64", std_msgs::msg::Int64{-9000000000000000000}));
  cases.push_back(
    Case<qz_zenoh::String>("std_msgs/msg/String", std_msgs::msg::String{"h\xC3\xA9llo\n"}));
  cases.push_back(Case<qz_zenoh::UInt8>("std_msgs/msg/UInt8", std_msgs::msg::UInt8{255}));
  cases.push_back(
    Case<qz_zenoh::UInt32>("std_msgs/msg/UInt32", std_msgs::msg::UInt32{4294967295u}));

  trajectory_msgs::msg::JointTrajectoryPoint point;
  point.positions = {1.0, 2.0};
  point.velocities = {-1.0};
  point.accelerations = {};
  point.effort = {0.5, 0.25, 0.125};
  point.time_from_start.sec = 3;
  point.time_from_start.nanosec = 250000000;  // exact in binary, so it splits back exactly
  cases.push_back(
    Case<qz_zenoh::JointTrajectoryPoint>("trajectory_msgs/msg/JointTrajectoryPoint", point));

  return cases;
}

TEST(RoundTrip, EveryTypeComesBackUnchanged)
{
  const std::vector<RoundTripCase> cases = AllTypes();
  ASSERT_EQ(cases.size(), 27u);
  for (const RoundTripCase & c : cases) {
    EXPECT_TRUE(c.run()) << c.type_name;
  }
}

}  // namespace
}  // namespace QzRos2Bridge
