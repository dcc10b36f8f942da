/*
 * Builds QoS profiles. A QoSInitialization (KeepAll, or KeepLast with a depth) seeds history and
 * depth, then chained setters each overwrite one policy and return *this. SensorDataQoS and
 * SystemDefaultsQoS run the base constructor first and then override reliability and durability. A
 * KEEP_LAST depth of zero is stored unchanged but logs a warning through qz_rcl. That warning
 * appears at most once per process from the KeepLast constructor and once from keep_last, because
 * each keeps its own static once_flag.
 */
#include "rclcpp/qos.hpp"

#include <mutex>

#include "rcl/rcl.hpp"

namespace rclcpp
{

namespace
{

// std::call_once runs the log at most once per flag, even when several threads reach it together.
void warn_zero_depth_once(std::once_flag & flag, const char * message)
{
  std::call_once(flag, [message] {
    qz_rcl::log_message(nullptr, qz_rcl::LogSeverity::Warn, "rclcpp", message);
  });
}

}  // namespace

QoSInitialization::QoSInitialization(HistoryPolicy history_policy_arg, std::size_t depth_arg)
: history_policy(history_policy_arg), depth(depth_arg)
{
}

// Depth is 0 under KeepAll, which is the same value keep_all() stores.
KeepAll::KeepAll() : QoSInitialization(HistoryPolicy::KeepAll, 0) {}

KeepLast::KeepLast(std::size_t depth) : QoSInitialization(HistoryPolicy::KeepLast, depth)
{
  if (depth == 0) {
    static std::once_flag warned;
    warn_zero_depth_once(
      warned,
      "A zero depth with KEEP_LAST doesn't make sense; no data could be stored. "
      "This will be interpreted as SYSTEM_DEFAULT");
  }
}

QoS::QoS(const QoSInitialization & qos_initialization)
: history_(qos_initialization.history_policy), depth_(qos_initialization.depth)
{
}

// Same as QoS(KeepLast(n)), so QoS(0) goes through the constructor's zero-depth warning.
QoS::QoS(std::size_t history_depth) : QoS(KeepLast(history_depth)) {}

QoS & QoS::history(HistoryPolicy history)
{
  history_ = history;
  return *this;
}

QoS & QoS::keep_last(std::size_t depth)
{
  if (depth == 0) {
    static std::once_flag warned;
    // rclcpp's text here lacks the space after "stored."
    warn_zero_depth_once(
      warned,
      "A zero depth with KEEP_LAST doesn't make sense; no data could be stored."
      "This will be interpreted as SYSTEM_DEFAULT");
  }
  history_ = HistoryPolicy::KeepLast;
  depth_ = depth;
  return *this;
}

QoS & QoS::keep_all()
{
  history_ = HistoryPolicy::KeepAll;
  // Depth is reset to 0 so a value from an earlier keep_last does not linger; for example,
  // keep_last(10).keep_all() leaves depth 0.
  depth_ = 0;
  return *this;
}

QoS & QoS::reliability(ReliabilityPolicy reliability)
{
  reliability_ = reliability;
  return *this;
}

QoS & QoS::reliable()
{
  return reliability(ReliabilityPolicy::Reliable);
}

QoS & QoS::best_effort()
{
  return reliability(ReliabilityPolicy::BestEffort);
}

QoS & QoS::reliability_best_available()
{
  return reliability(ReliabilityPolicy::BestAvailable);
}

QoS & QoS::durability(DurabilityPolicy durability)
{
  durability_ = durability;
  return *this;
}

QoS & QoS::durability_volatile()
{
  return durability(DurabilityPolicy::Volatile);
}

QoS & QoS::transient_local()
{
  return durability(DurabilityPolicy::TransientLocal);
}

QoS & QoS::durability_best_available()
{
  return durability(DurabilityPolicy::BestAvailable);
}

QoS & QoS::deadline(std::chrono::nanoseconds deadline)
{
  deadline_ = deadline;
  return *this;
}

QoS & QoS::lifespan(std::chrono::nanoseconds lifespan)
{
  lifespan_ = lifespan;
  return *this;
}

QoS & QoS::liveliness(LivelinessPolicy liveliness)
{
  liveliness_ = liveliness;
  return *this;
}

QoS & QoS::liveliness_lease_duration(std::chrono::nanoseconds liveliness_lease_duration)
{
  liveliness_lease_duration_ = liveliness_lease_duration;
  return *this;
}

QoS & QoS::avoid_ros_namespace_conventions(bool avoid_ros_namespace_conventions)
{
  avoid_ros_namespace_conventions_ = avoid_ros_namespace_conventions;
  return *this;
}

SensorDataQoS::SensorDataQoS(const QoSInitialization & qos_initialization) : QoS(qos_initialization)
{
  // History and depth come from the argument and only reliability and durability change; for
  // example, SensorDataQoS(KeepLast(5)) keeps depth 5 and becomes best effort and volatile.
  best_effort();
  durability_volatile();
}

SystemDefaultsQoS::SystemDefaultsQoS(const QoSInitialization & qos_initialization)
: QoS(qos_initialization)
{
  reliability(ReliabilityPolicy::SystemDefault);
  durability(DurabilityPolicy::SystemDefault);
}

}  // namespace rclcpp
