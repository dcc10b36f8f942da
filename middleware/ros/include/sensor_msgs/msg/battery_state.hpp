// The ROS message sensor_msgs/msg/BatteryState.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rosidl_typesupport_qz/message_traits.hpp"
#include "std_msgs/msg/header.hpp"

namespace sensor_msgs::msg
{

// All members default to zero, false or empty, so a default-built message reads as status, health
// and technology UNKNOWN and present false.
struct BatteryState
{
  // Values for power_supply_status; each group of constants restarts at 0, so a raw byte only has
  // meaning next to the field it came from.
  static constexpr std::uint8_t POWER_SUPPLY_STATUS_UNKNOWN = 0;
  static constexpr std::uint8_t POWER_SUPPLY_STATUS_CHARGING = 1;
  static constexpr std::uint8_t POWER_SUPPLY_STATUS_DISCHARGING = 2;
  static constexpr std::uint8_t POWER_SUPPLY_STATUS_NOT_CHARGING = 3;
  static constexpr std::uint8_t POWER_SUPPLY_STATUS_FULL = 4;
  // Values for power_supply_health.
  static constexpr std::uint8_t POWER_SUPPLY_HEALTH_UNKNOWN = 0;
  static constexpr std::uint8_t POWER_SUPPLY_HEALTH_GOOD = 1;
  static constexpr std::uint8_t POWER_SUPPLY_HEALTH_OVERHEAT = 2;
  static constexpr std::uint8_t POWER_SUPPLY_HEALTH_DEAD = 3;
  static constexpr std::uint8_t POWER_SUPPLY_HEALTH_OVERVOLTAGE = 4;
  static constexpr std::uint8_t POWER_SUPPLY_HEALTH_UNSPEC_FAILURE = 5;
  static constexpr std::uint8_t POWER_SUPPLY_HEALTH_COLD = 6;
  static constexpr std::uint8_t POWER_SUPPLY_HEALTH_WATCHDOG_TIMER_EXPIRE = 7;
  static constexpr std::uint8_t POWER_SUPPLY_HEALTH_SAFETY_TIMER_EXPIRE = 8;
  // Values for power_supply_technology.
  static constexpr std::uint8_t POWER_SUPPLY_TECHNOLOGY_UNKNOWN = 0;
  static constexpr std::uint8_t POWER_SUPPLY_TECHNOLOGY_NIMH = 1;
  static constexpr std::uint8_t POWER_SUPPLY_TECHNOLOGY_LION = 2;
  static constexpr std::uint8_t POWER_SUPPLY_TECHNOLOGY_LIPO = 3;
  static constexpr std::uint8_t POWER_SUPPLY_TECHNOLOGY_LIFE = 4;
  static constexpr std::uint8_t POWER_SUPPLY_TECHNOLOGY_NICD = 5;
  static constexpr std::uint8_t POWER_SUPPLY_TECHNOLOGY_LIMN = 6;
  static constexpr std::uint8_t POWER_SUPPLY_TECHNOLOGY_TERNARY = 7;
  static constexpr std::uint8_t POWER_SUPPLY_TECHNOLOGY_VRLA = 8;

  std_msgs::msg::Header header{};
  float voltage{0.0f};
  float temperature{0.0f};
  float current{0.0f};
  float charge{0.0f};
  float capacity{0.0f};
  float design_capacity{0.0f};
  float percentage{0.0f};
  // These are plain bytes and the decoder accepts any value, so a number above a group's largest
  // constant, such as 9 for health, can arrive.
  std::uint8_t power_supply_status{0};
  std::uint8_t power_supply_health{0};
  std::uint8_t power_supply_technology{0};
  // On decode only the bytes 0 and 1 are accepted; any other byte fails the whole message.
  bool present{false};
  // Written as a uint32 count, then the floats, so an empty vector still takes 4 bytes.
  std::vector<float> cell_voltage{};
  std::vector<float> cell_temperature{};
  // Written as a uint32 length that counts a trailing NUL, then the bytes and the NUL, so an empty
  // string takes 5 bytes after alignment.
  std::string location{};
  std::string serial_number{};

  QZ_ROS_MESSAGE_MEMBERS(BatteryState)
};

}  // namespace sensor_msgs::msg

QZ_ROS_DECLARE_MESSAGE_TYPE_SUPPORT(sensor_msgs::msg::BatteryState)
