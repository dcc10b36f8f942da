#pragma once
// Codec of network messages. Internal.

#include "protocol/network_messages.hpp"
#include "protocol/primitives.hpp"

namespace zenoh::proto {

namespace nid {
inline constexpr std::uint8_t kInterest = 0x19;
inline constexpr std::uint8_t kResponseFinal = 0x1a;
inline constexpr std::uint8_t kResponse = 0x1b;
inline constexpr std::uint8_t kRequest = 0x1c;
inline constexpr std::uint8_t kPush = 0x1d;
inline constexpr std::uint8_t kDeclare = 0x1e;
inline constexpr std::uint8_t kOam = 0x1f;
}  // namespace nid

// Whether a header byte starts a network message (ids 0x19..0x1f).
constexpr bool is_network_message(std::uint8_t header) noexcept { return (header & 0x1f) >= nid::kInterest; }

Result<NetworkMessage> read_network_message(Reader& r);
Status write_network_message(Bytes& out, const NetworkMessage& msg);

// OAM body by its 2-bit encoding (0 unit, 1 z64, 2 zbuf). Shared with the transport OAM.
Result<OamBody> read_oam_body(Reader& r, std::uint8_t enc);
void write_oam_body(Bytes& out, const OamBody& body);

}  // namespace zenoh::proto
