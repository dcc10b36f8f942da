#pragma once
// Codecs of the fields shared by several messages. Internal to the codec.

#include <cstddef>

#include "protocol/core.hpp"
#include "protocol/primitives.hpp"

namespace zenoh::proto {

// `len` raw id bytes (the length comes from a flags nibble).
Result<ZenohId> read_zid(Reader& r, std::size_t len, const char* what) noexcept;
Status check_zid(const ZenohId& zid, const char* what) noexcept;

// Varint ntp64, then the id as a length-prefixed byte string.
Result<Timestamp> read_timestamp(Reader& r);
Status write_timestamp(Bytes& out, const Timestamp& ts);

// Varint (id << 1 | has_schema), then the schema as a byte string of at most 255 bytes.
Result<Encoding> read_encoding(Reader& r);
Status write_encoding(Bytes& out, const Encoding& enc);

// Scope, then the suffix when the message's N flag is set.
Result<WireExpr> read_wire_expr(Reader& r, bool has_suffix, Mapping mapping);
Status write_wire_expr(Bytes& out, const WireExpr& key);

// N (suffix) and M (sender mapping) flags, bits 5 and 6 of the message carrying a key.
inline constexpr std::uint8_t kKeyFlagN = 0x20;
inline constexpr std::uint8_t kKeyFlagM = 0x40;
inline Mapping mapping_of(std::uint8_t header) noexcept {
  return (header & kKeyFlagM) != 0 ? Mapping::Sender : Mapping::Receiver;
}
inline std::uint8_t key_flags(const WireExpr& key) noexcept {
  return static_cast<std::uint8_t>((key.has_suffix() ? kKeyFlagN : 0) |
                                   (key.mapping == Mapping::Sender ? kKeyFlagM : 0));
}

// Flags byte ((zid_len - 1) << 4), zid, varint entity id.
Result<EntityGlobalId> read_entity_global_id(Reader& r);
Status write_entity_global_id(Bytes& out, const EntityGlobalId& id);

// Entity global id followed by a varint sequence number.
Result<SourceInfo> read_source_info(Reader& r);
Status write_source_info(Bytes& out, const SourceInfo& info);

}  // namespace zenoh::proto
