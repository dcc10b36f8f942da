// Deterministic messages with every field set away from its default: numbers
// distinct per field, strings of varying length (so later fields land at
// every alignment), sequences of one to three elements.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "cdr/message_descriptor.hpp"
#include "msg/descriptors/all.hpp"

namespace qz_ros_test
{

class SampleFiller
{
public:
  explicit SampleFiller(std::uint32_t seed) : next_(seed) {}

  template <typename T>
  void fill(T & value)
  {
    namespace cdr = rosidl_typesupport_qz::cdr;
    const std::uint32_t n = ++next_;
    if constexpr (std::is_same_v<T, bool>) {
      value = (n % 2) == 1;
    } else if constexpr (std::is_floating_point_v<T>) {
      value = static_cast<T>(n) * T(1.5) + T(0.125);
    } else if constexpr (std::is_integral_v<T>) {
      // Signed fields get negative values too.
      value =
        static_cast<T>(std::is_signed_v<T> && n % 2 ? -static_cast<std::int64_t>(n * 37) : n * 37);
    } else if constexpr (std::is_same_v<T, std::string>) {
      value = std::to_string(n);
      value.insert(value.begin(), 's');
      value.append(n % 5, 'x');
    } else if constexpr (cdr::is_std_vector<T>::value) {
      value.resize(1 + n % 3);
      for (auto & element : value) {
        fill(element);
      }
    } else if constexpr (cdr::is_std_array<T>::value) {
      for (auto & element : value) {
        fill(element);
      }
    } else {
      cdr::for_each_field<T>([&](const auto & f) { fill(value.*(f.member)); });
    }
  }

private:
  std::uint32_t next_;
};

template <typename T>
T make_sample(std::uint32_t seed = 0)
{
  T message;
  SampleFiller(seed).fill(message);
  return message;
}

}  // namespace qz_ros_test
