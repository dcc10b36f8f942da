// The 16-byte id ROS gives every DDS entity in the graph: the GUID prefix and
// entity id, as on the wire.
#pragma once

#include <array>
#include <cstdint>

namespace qz_dds
{

using Gid = std::array<std::uint8_t, 16>;

}  // namespace qz_dds
