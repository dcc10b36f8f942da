#pragma once
// Zenoh id of a session: up to 16 bytes, little-endian as on the wire.
#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace zenoh {

class Id {
 public:
  Id() = default;
  explicit Id(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}
  const std::array<uint8_t, 16>& bytes() const { return bytes_; }
  bool is_some() const {
    for (auto b : bytes_)
      if (b != 0) return true;
    return false;
  }
  /// Lowercase hex of the 128-bit number, most significant byte first, as zenoh prints it.
  std::string to_string() const;
  bool operator==(const Id&) const = default;

 private:
  std::array<uint8_t, 16> bytes_{};
};

inline std::ostream& operator<<(std::ostream& os, const Id& id) { return os << id.to_string(); }

}  // namespace zenoh
