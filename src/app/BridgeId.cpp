/*
 * Builds a random version-4 UUID string. GenerateBridgeId seeds a fresh Mersenne Twister from
 * std::random_device on each call, draws six 32-bit values and hands them to FormatBridgeId, which
 * prints them as zero-padded lowercase hex.
 */
#include "BridgeId.hpp"

#include <iomanip>
#include <random>
#include <sstream>

std::string FormatBridgeId(std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4,
                           std::uint32_t d5, std::uint32_t d6) {
  // setw is only a minimum width, so a full 32-bit value would widen a four-digit group. Masking
  // keeps the bottom 16 bits; for example, 0x12345678 prints as "5678".
  const auto low16 = [](std::uint32_t value) {
    return static_cast<std::uint16_t>(value & 0xFFFFu);
  };
  std::ostringstream text;
  text << std::hex << std::setfill('0');
  text << std::setw(8) << d1;
  text << '-' << std::setw(4) << low16(d2);
  // Version nibble 4 and the RFC 4122 variant bits 10.
  text << '-' << std::setw(4) << static_cast<std::uint16_t>((low16(d3) & 0x0FFFu) | 0x4000u);
  text << '-' << std::setw(4) << static_cast<std::uint16_t>((low16(d4) & 0x3FFFu) | 0x8000u);
  // The last group is 4 + 8 = 12 digits: the low half of d5 followed by all of d6.
  text << '-' << std::setw(4) << low16(d5) << std::setw(8) << d6;
  return text.str();
}

std::string GenerateBridgeId() {
  std::random_device seed_source;
  std::mt19937 engine(seed_source());
  const std::uint32_t d1 = engine();
  const std::uint32_t d2 = engine();
  const std::uint32_t d3 = engine();
  const std::uint32_t d4 = engine();
  const std::uint32_t d5 = engine();
  const std::uint32_t d6 = engine();
  return FormatBridgeId(d1, d2, d3, d4, d5, d6);
}
