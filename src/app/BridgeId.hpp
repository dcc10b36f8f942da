#pragma once

#include <cstdint>
#include <string>

// A fresh version-4 UUID text (36 lowercase characters, groups 8-4-4-4-12),
// seeded once from std::random_device.
std::string GenerateBridgeId();

// The UUID text of six draws of a 32-bit engine; GenerateBridgeId's formatting,
// apart so its layout can be checked with chosen values.
std::string FormatBridgeId(std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4,
                           std::uint32_t d5, std::uint32_t d6);
