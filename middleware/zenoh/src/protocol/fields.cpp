/*
 * Encodes and decodes the fields several messages share (zenoh ids, timestamps, encodings, key
 * expressions, entity ids, source info) on top of Reader and the put_* helpers. Readers return a
 * Result whose error names the field and its input offset. Writers check their limits before
 * appending the field's first byte, so a limit error leaves no part of that field in out.
 */
#include "protocol/fields.hpp"

#include <algorithm>

namespace zenoh::proto {

std::string ZenohId::to_string() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(std::size_t{size} * 2);
  // Bytes are printed from last to first, so the wire bytes 01 02 print as "0201".
  for (std::size_t i = size; i-- > 0;) {
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0f]);
  }
  return text;
}

std::optional<ZenohId> ZenohId::from_wire(ByteView wire) {
  if (wire.empty() || wire.size() > kMaxSize) return std::nullopt;
  ZenohId id;
  std::copy(wire.begin(), wire.end(), id.bytes.begin());
  id.size = static_cast<std::uint8_t>(wire.size());
  return id;
}

Result<ZenohId> read_zid(Reader& r, std::size_t len, const char* what) noexcept {
  if (len < 1 || len > ZenohId::kMaxSize) return r.error(ErrorKind::InvalidValue, what);
  ZP_TRY(ByteView wire, r.take(len, what));
  // from_wire cannot return empty here: len was checked to lie in 1..kMaxSize, and take returned
  // exactly len bytes.
  return *ZenohId::from_wire(wire);
}

Status check_zid(const ZenohId& zid, const char* what) noexcept {
  // Offset 0 because an encode error has no input position.
  if (!zid.valid()) return Error{ErrorKind::EncodeLimit, what, 0};
  return {};
}

Result<Timestamp> read_timestamp(Reader& r) {
  Timestamp ts;
  ZP_TRY(ts.ntp64, r.zint("timestamp"));
  // at marks the id's length prefix; zslice already caps the length at kMaxSize, so only an empty
  // id reaches the error below.
  const std::size_t at = r.offset();
  ZP_TRY(ByteView id, r.zslice("timestamp id", ZenohId::kMaxSize));
  auto zid = ZenohId::from_wire(id);
  if (!zid) return Error{ErrorKind::InvalidValue, "timestamp id", at};
  ts.id = *zid;
  return ts;
}

Status write_timestamp(Bytes& out, const Timestamp& ts) {
  ZP_CHECK(check_zid(ts.id, "timestamp id"));
  put_zint(out, ts.ntp64);
  return put_zslice(out, ts.id.wire(), ZenohId::kMaxSize, "timestamp id");
}

Result<Encoding> read_encoding(Reader& r) {
  Encoding enc;
  ZP_TRY(std::uint32_t v, r.zint_as<std::uint32_t>("encoding"));
  // The low bit flags a schema: v = 7 gives id 3 with a schema, v = 6 gives id 3 without.
  enc.id = v >> 1;
  if ((v & 1) != 0) {
    ZP_TRY(ByteView schema, r.zslice("encoding schema", kMaxU8));
    enc.schema = to_string(schema);
  }
  return enc;
}

Status write_encoding(Bytes& out, const Encoding& enc) {
  if (enc.id > Encoding::kMaxId) return Error{ErrorKind::EncodeLimit, "encoding", 0};
  if (enc.schema && enc.schema->size() > kMaxU8) return Error{ErrorKind::EncodeLimit, "encoding schema", 0};
  // Mirrors read_encoding: id 3 with a schema is written as 7.
  put_zint(out, (std::uint64_t{enc.id} << 1) | (enc.schema ? 1u : 0u));
  if (enc.schema) put_zslice(out, as_bytes(*enc.schema), kMaxU8, "encoding schema");
  return {};
}

Result<WireExpr> read_wire_expr(Reader& r, bool has_suffix, Mapping mapping) {
  WireExpr key;
  key.mapping = mapping;
  ZP_TRY(key.scope, r.zint_as<std::uint16_t>("key scope"));
  if (has_suffix) {
    ZP_TRY(ByteView suffix, r.zslice("key suffix", kMaxU16));
    key.suffix = to_string(suffix);
  }
  return key;
}

Status write_wire_expr(Bytes& out, const WireExpr& key) {
  if (key.suffix.size() > kMaxU16) return Error{ErrorKind::EncodeLimit, "key suffix", 0};
  put_zint(out, key.scope);
  // The suffix is written only when present, matching the N flag that key_flags sets in the
  // message header.
  if (key.has_suffix()) put_zslice(out, as_bytes(key.suffix), kMaxU16, "key suffix");
  return {};
}

Result<EntityGlobalId> read_entity_global_id(Reader& r) {
  EntityGlobalId id;
  ZP_TRY(std::uint8_t flags, r.u8("entity id"));
  // The high nibble holds the zid length minus one, so flags 0x30 means a 4-byte zid; the low
  // nibble is ignored.
  ZP_TRY(id.zid, read_zid(r, std::size_t{(flags >> 4) & 0x0fu} + 1, "entity zid"));
  ZP_TRY(id.eid, r.zint_as<std::uint32_t>("entity id"));
  return id;
}

Status write_entity_global_id(Bytes& out, const EntityGlobalId& id) {
  ZP_CHECK(check_zid(id.zid, "entity zid"));
  put_u8(out, static_cast<std::uint8_t>((id.zid.size - 1) << 4));
  put_raw(out, id.zid.wire());
  put_zint(out, id.eid);
  return {};
}

Result<SourceInfo> read_source_info(Reader& r) {
  SourceInfo info;
  ZP_TRY(info.source, read_entity_global_id(r));
  ZP_TRY(info.sn, r.zint_as<std::uint32_t>("source sn"));
  return info;
}

Status write_source_info(Bytes& out, const SourceInfo& info) {
  ZP_CHECK(write_entity_global_id(out, info.source));
  put_zint(out, info.sn);
  return {};
}

}  // namespace zenoh::proto
