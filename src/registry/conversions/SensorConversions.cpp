/*
 * Converts sensor, odometry and trajectory-point messages between ROS and wire form. Into ROS,
 * each stamped message takes its stamp from the clock and, where the wire carries one, a moved
 * frame id. BatteryState and JointState have no wire frame_id, so only their stamp is set on the
 * way in, and only their time is written on the way out, through StampToProto. Numeric lists are
 * copied element by element through ListToRos and ListToProto, while strings, including JointState
 * names, are moved out of the wire message the call owns. Nested geometry reuses the
 * GeometryConversions overloads.
 */
#include "SensorConversions.hpp"

#include <iterator>
#include <string>
#include <utility>

#include "GeometryConversions.hpp"
#include "HeaderConversions.hpp"
#include "TimeConversions.hpp"

namespace QzRos2Bridge {
namespace {

// assign replaces whatever `out` held, so the result is exactly the wire list, in order. An empty
// wire list leaves `out` empty, and each element goes through any implicit conversion to Element.
template <typename Element, typename WireList>
void ListToRos(const WireList& in, std::vector<Element>& out) {
  out.assign(in.begin(), in.end());
}

// Strings of a list that is about to die move instead.
void ListToRos(google::protobuf::RepeatedPtrField<std::string>&& in,
               std::vector<std::string>& out) {
  // Each string is moved out, and the wire list keeps its length with moved-from strings that
  // nothing reads afterwards.
  out.assign(std::make_move_iterator(in.begin()), std::make_move_iterator(in.end()));
}

template <typename Element, typename WireList>
void ListToProto(const std::vector<Element>& in, WireList& out) {
  // Add appends to the list, so `out` holds only the ROS list when it starts out empty, as it does
  // in a freshly made wire message.
  out.Add(in.begin(), in.end());
}

}  // namespace

void ToRos(qz_zenoh::BatteryState in, sensor_msgs::msg::BatteryState& out,
           const StampClock& clock) {
  HeaderToRos(clock, out.header);
  out.voltage = in.voltage();
  out.temperature = in.temperature();
  out.current = in.current();
  out.charge = in.charge();
  out.capacity = in.capacity();
  out.design_capacity = in.design_capacity();
  out.percentage = in.percentage();
  // The wire's integer codes pass through Low8Bits before landing in the ROS 8-bit fields.
  out.power_supply_status = Low8Bits(in.power_supply_status());
  out.power_supply_health = Low8Bits(in.power_supply_health());
  out.power_supply_technology = Low8Bits(in.power_supply_technology());
  out.present = in.present();
  // The cell lists are numeric and are copied. Only the two strings below are moved.
  ListToRos(in.cell_voltage(), out.cell_voltage);
  ListToRos(in.cell_temperature(), out.cell_temperature);
  out.location = std::move(*in.mutable_location());
  out.serial_number = std::move(*in.mutable_serial_number());
}

void ToRos(qz_zenoh::Imu in, sensor_msgs::msg::Imu& out, const StampClock& clock) {
  HeaderToRos(clock, std::move(*in.mutable_frame_id()), out.header);
  ToRos(in.orientation(), out.orientation);
  ToRos(in.angular_velocity(), out.angular_velocity);
  ToRos(in.linear_acceleration(), out.linear_acceleration);
}

void ToRos(qz_zenoh::JointState in, sensor_msgs::msg::JointState& out, const StampClock& clock) {
  HeaderToRos(clock, out.header);
  // Passing the names as an rvalue selects the moving string overload, while position, velocity
  // and effort take the copying template.
  ListToRos(std::move(*in.mutable_name()), out.name);
  ListToRos(in.position(), out.position);
  ListToRos(in.velocity(), out.velocity);
  ListToRos(in.effort(), out.effort);
}

void ToRos(qz_zenoh::LaserScan in, sensor_msgs::msg::LaserScan& out, const StampClock& clock) {
  HeaderToRos(clock, std::move(*in.mutable_frame_id()), out.header);
  out.angle_min = in.angle_min();
  out.angle_max = in.angle_max();
  out.angle_increment = in.angle_increment();
  out.time_increment = in.time_increment();
  out.scan_time = in.scan_time();
  out.range_min = in.range_min();
  out.range_max = in.range_max();
  // Both scan lists are copied whole. Their lengths are not checked against the angle range.
  ListToRos(in.ranges(), out.ranges);
  ListToRos(in.intensities(), out.intensities);
}

void ToRos(qz_zenoh::Range in, sensor_msgs::msg::Range& out, const StampClock& clock) {
  HeaderToRos(clock, std::move(*in.mutable_frame_id()), out.header);
  out.radiation_type = Low8Bits(in.radiation_type());
  out.field_of_view = in.field_of_view();
  out.min_range = in.min_range();
  out.max_range = in.max_range();
  out.range = in.range();
}

void ToRos(qz_zenoh::Temperature in, sensor_msgs::msg::Temperature& out, const StampClock& clock) {
  HeaderToRos(clock, std::move(*in.mutable_frame_id()), out.header);
  out.temperature = in.temperature();
  out.variance = in.variance();
}

void ToRos(qz_zenoh::Odometry in, nav_msgs::msg::Odometry& out, const StampClock& clock) {
  HeaderToRos(clock, std::move(*in.mutable_frame_id()), out.header);
  // The wire pose and twist fill only the inner pose.pose and twist.twist.
  out.child_frame_id = std::move(*in.mutable_child_frame_id());
  ToRos(in.pose(), out.pose.pose);
  ToRos(in.twist(), out.twist.twist);
}

// Takes no clock and sets no stamp. The const reference lets an rvalue wire message bind here
// without anything being moved.
void ToRos(const qz_zenoh::JointTrajectoryPoint& in,
           trajectory_msgs::msg::JointTrajectoryPoint& out) {
  ListToRos(in.positions(), out.positions);
  ListToRos(in.velocities(), out.velocities);
  ListToRos(in.accelerations(), out.accelerations);
  ListToRos(in.effort(), out.effort);
  // This runs last, so if it throws, the four lists above are already filled in `out`. The relay
  // then discards that message.
  out.time_from_start = DurationFromSeconds(in.time_from_start());
}

void ToProto(const sensor_msgs::msg::BatteryState& in, qz_zenoh::BatteryState& out) {
  // There is no frame id to send, so only the stamp leaves, as seconds in `time`.
  StampToProto(in.header, out);
  out.set_voltage(in.voltage);
  out.set_temperature(in.temperature);
  out.set_current(in.current);
  out.set_charge(in.charge);
  out.set_capacity(in.capacity);
  out.set_design_capacity(in.design_capacity);
  out.set_percentage(in.percentage);
  // The ROS 8-bit fields widen implicitly into the wire integers. Only the inbound direction needs
  // Low8Bits.
  out.set_power_supply_status(in.power_supply_status);
  out.set_power_supply_health(in.power_supply_health);
  out.set_power_supply_technology(in.power_supply_technology);
  out.set_present(in.present);
  ListToProto(in.cell_voltage, *out.mutable_cell_voltage());
  ListToProto(in.cell_temperature, *out.mutable_cell_temperature());
  // The strings are copied, since the ROS message is a const reference owned by the caller.
  out.set_location(in.location);
  out.set_serial_number(in.serial_number);
}

void ToProto(const sensor_msgs::msg::Imu& in, qz_zenoh::Imu& out) {
  HeaderToProto(in.header, out);
  ToProto(in.orientation, *out.mutable_orientation());
  ToProto(in.angular_velocity, *out.mutable_angular_velocity());
  ToProto(in.linear_acceleration, *out.mutable_linear_acceleration());
}

void ToProto(const sensor_msgs::msg::JointState& in, qz_zenoh::JointState& out) {
  StampToProto(in.header, out);
  // Names are copied into the wire string list through the same appending template used for the
  // numbers.
  ListToProto(in.name, *out.mutable_name());
  ListToProto(in.position, *out.mutable_position());
  ListToProto(in.velocity, *out.mutable_velocity());
  ListToProto(in.effort, *out.mutable_effort());
}

void ToProto(const sensor_msgs::msg::LaserScan& in, qz_zenoh::LaserScan& out) {
  HeaderToProto(in.header, out);
  out.set_angle_min(in.angle_min);
  out.set_angle_max(in.angle_max);
  out.set_angle_increment(in.angle_increment);
  out.set_time_increment(in.time_increment);
  out.set_scan_time(in.scan_time);
  out.set_range_min(in.range_min);
  out.set_range_max(in.range_max);
  ListToProto(in.ranges, *out.mutable_ranges());
  ListToProto(in.intensities, *out.mutable_intensities());
}

void ToProto(const sensor_msgs::msg::Range& in, qz_zenoh::Range& out) {
  HeaderToProto(in.header, out);
  out.set_radiation_type(in.radiation_type);
  out.set_field_of_view(in.field_of_view);
  out.set_min_range(in.min_range);
  out.set_max_range(in.max_range);
  out.set_range(in.range);
}

void ToProto(const sensor_msgs::msg::Temperature& in, qz_zenoh::Temperature& out) {
  HeaderToProto(in.header, out);
  out.set_temperature(in.temperature);
  out.set_variance(in.variance);
}

void ToProto(const nav_msgs::msg::Odometry& in, qz_zenoh::Odometry& out) {
  HeaderToProto(in.header, out);
  out.set_child_frame_id(in.child_frame_id);
  // Only the inner pose and twist are sent; the ROS message's covariances have no wire field.
  ToProto(in.pose.pose, *out.mutable_pose());
  ToProto(in.twist.twist, *out.mutable_twist());
}

void ToProto(const trajectory_msgs::msg::JointTrajectoryPoint& in,
             qz_zenoh::JointTrajectoryPoint& out) {
  ListToProto(in.positions, *out.mutable_positions());
  ListToProto(in.velocities, *out.mutable_velocities());
  ListToProto(in.accelerations, *out.mutable_accelerations());
  ListToProto(in.effort, *out.mutable_effort());
  // The ROS duration becomes seconds, the same form that ToRos reads back through
  // DurationFromSeconds.
  out.set_time_from_start(DurationToSeconds(in.time_from_start));
}

}  // namespace QzRos2Bridge
