// Quality of service of a publisher or subscription, as rclcpp spells it.
#pragma once

#include <chrono>
#include <cstddef>

namespace rclcpp
{

enum class HistoryPolicy
{
  KeepLast,
  KeepAll,
  SystemDefault,
  Unknown
};
enum class ReliabilityPolicy
{
  BestEffort,
  Reliable,
  SystemDefault,
  BestAvailable,
  Unknown
};
enum class DurabilityPolicy
{
  Volatile,
  TransientLocal,
  SystemDefault,
  BestAvailable,
  Unknown
};
enum class LivelinessPolicy
{
  Automatic,
  ManualByTopic,
  SystemDefault,
  BestAvailable,
  Unknown
};

// How a QoS starts out: its history kind and depth.
struct QoSInitialization
{
  HistoryPolicy history_policy;
  std::size_t depth;

  QoSInitialization(HistoryPolicy history_policy_arg, std::size_t depth_arg);
};

struct KeepAll : public QoSInitialization
{
  KeepAll();
};

struct KeepLast : public QoSInitialization
{
  explicit KeepLast(std::size_t depth);
};

// Durations left at zero mean "unspecified": the middleware default (infinite).
class QoS
{
public:
  // The ROS default profile (reliable, volatile) with the given history.
  QoS(const QoSInitialization & qos_initialization);  // NOLINT: implicit as in rclcpp
  // Keep-last history of `history_depth`.
  QoS(std::size_t history_depth);  // NOLINT: implicit as in rclcpp

  QoS & history(HistoryPolicy history);
  QoS & keep_last(std::size_t depth);
  QoS & keep_all();
  QoS & reliability(ReliabilityPolicy reliability);
  QoS & reliable();
  QoS & best_effort();
  QoS & reliability_best_available();
  QoS & durability(DurabilityPolicy durability);
  QoS & durability_volatile();
  QoS & transient_local();
  QoS & durability_best_available();
  QoS & deadline(std::chrono::nanoseconds deadline);
  QoS & lifespan(std::chrono::nanoseconds lifespan);
  QoS & liveliness(LivelinessPolicy liveliness);
  QoS & liveliness_lease_duration(std::chrono::nanoseconds liveliness_lease_duration);
  QoS & avoid_ros_namespace_conventions(bool avoid_ros_namespace_conventions);

  HistoryPolicy history() const
  {
    return history_;
  }
  std::size_t depth() const
  {
    return depth_;
  }
  ReliabilityPolicy reliability() const
  {
    return reliability_;
  }
  DurabilityPolicy durability() const
  {
    return durability_;
  }
  std::chrono::nanoseconds deadline() const
  {
    return deadline_;
  }
  std::chrono::nanoseconds lifespan() const
  {
    return lifespan_;
  }
  LivelinessPolicy liveliness() const
  {
    return liveliness_;
  }
  std::chrono::nanoseconds liveliness_lease_duration() const
  {
    return liveliness_lease_duration_;
  }
  bool avoid_ros_namespace_conventions() const
  {
    return avoid_ros_namespace_conventions_;
  }

  friend bool operator==(const QoS & left, const QoS & right) = default;

private:
  HistoryPolicy history_ = HistoryPolicy::KeepLast;
  std::size_t depth_ = 10;
  ReliabilityPolicy reliability_ = ReliabilityPolicy::Reliable;
  DurabilityPolicy durability_ = DurabilityPolicy::Volatile;
  std::chrono::nanoseconds deadline_{0};
  std::chrono::nanoseconds lifespan_{0};
  LivelinessPolicy liveliness_ = LivelinessPolicy::SystemDefault;
  std::chrono::nanoseconds liveliness_lease_duration_{0};
  bool avoid_ros_namespace_conventions_ = false;
};

// Keep last 5, best effort, volatile.
class SensorDataQoS : public QoS
{
public:
  explicit SensorDataQoS(const QoSInitialization & qos_initialization = KeepLast(5));
};

// Every policy left to the middleware.
class SystemDefaultsQoS : public QoS
{
public:
  explicit SystemDefaultsQoS(
    const QoSInitialization & qos_initialization =
      QoSInitialization(HistoryPolicy::SystemDefault, 0));
};

}  // namespace rclcpp
