/*
 * Reads and writes the declaration sub-messages: key expressions, subscribers, queryables, tokens
 * and the final marker. A header byte carries the kind in its low five bits and flags above them.
 * read_declaration dispatches on that kind to per-kind readers that fill the matching struct.
 * write_declaration visits the Declaration variant and emits the same layout, adding extensions
 * only where there is something to carry: queryable info, or the key of an undeclaration.
 */
#include "protocol/declaration_codec.hpp"

#include "protocol/extensions.hpp"
#include "protocol/fields.hpp"

namespace zenoh::proto {
namespace {

constexpr std::uint8_t kDeclareKeyExpr = 0x00;
constexpr std::uint8_t kUndeclareKeyExpr = 0x01;
constexpr std::uint8_t kDeclareSubscriber = 0x02;
constexpr std::uint8_t kUndeclareSubscriber = 0x03;
constexpr std::uint8_t kDeclareQueryable = 0x04;
constexpr std::uint8_t kUndeclareQueryable = 0x05;
constexpr std::uint8_t kDeclareToken = 0x06;
constexpr std::uint8_t kUndeclareToken = 0x07;
constexpr std::uint8_t kDeclareFinal = 0x1a;

// The declaration kind is taken from the low five bits, so header 0x82 is a subscriber declaration
// with the extension flag set.
constexpr std::uint8_t kIdMask = 0x1f;
// Z marks that extensions follow the body; readers pass it on so extensions are skipped or parsed.
constexpr std::uint8_t kFlagZ = 0x80;

// The queryable-info z64 packs the complete flag in bit 0 and the distance in bits 8 to 23.
constexpr std::uint8_t kExtQueryableInfo = ext::kEncZ64 | 0x01;                    // 0x21
// The undeclare-key extension is a byte buffer flagged mandatory.
constexpr std::uint8_t kExtUndeclareKey = ext::kEncZBuf | ext::kMandatory | 0x0f;  // 0x5f

// Undeclare key body: flags (bit0 suffix, bit1 sender mapping), scope, suffix to the end.
constexpr std::uint8_t kUndeclareKeyHasSuffix = 0x01;
// The undeclare-key flags byte is written by write_undeclare and read back by read_undeclare_key
// with the same two bits.
constexpr std::uint8_t kUndeclareKeySender = 0x02;

// Entity declaration: id, key, no known extension.
template <class Decl>
Result<Declaration> read_entity(Reader& r, std::uint8_t header, const char* what) {
  Decl d;
  ZP_TRY(d.id, r.zint_as<std::uint32_t>(what));
  // The key's mapping comes from the header, unlike D_KEYEXPR, which always reads a
  // receiver-mapped key.
  ZP_TRY(d.key, read_wire_expr(r, (header & kKeyFlagN) != 0, mapping_of(header)));
  // No extension is understood for these kinds, so all are skipped.
  ZP_CHECK(skip_extensions(r, (header & kFlagZ) != 0, what));
  return Declaration{std::move(d)};
}

// The body is the flags byte, a scope that must fit in 16 bits, and, only when the suffix bit is
// set, the rest of the buffer as the suffix text.
Result<WireExpr> read_undeclare_key(const Extension& e) {
  Reader body = ext_body_reader(e);
  ZP_TRY(std::uint8_t flags, body.u8("undeclare key"));
  WireExpr key;
  key.mapping = (flags & kUndeclareKeySender) != 0 ? Mapping::Sender : Mapping::Receiver;
  ZP_TRY(key.scope, body.zint_as<std::uint16_t>("undeclare key scope"));
  if ((flags & kUndeclareKeyHasSuffix) != 0) key.suffix = to_string(body.rest());
  return key;
}

template <class Undecl>
Result<Declaration> read_undeclare(Reader& r, std::uint8_t header, const char* what) {
  Undecl u;
  ZP_TRY(u.id, r.zint_as<std::uint32_t>(what));
  // Only the undeclare-key extension is consumed. The handler returns false for any other id and
  // leaves its handling to read_extensions.
  ZP_CHECK(read_extensions(r, (header & kFlagZ) != 0, what, [&](const Extension& e) -> Result<bool> {
    if (e.full_id() != kExtUndeclareKey) return false;
    ZP_TRY(u.key, read_undeclare_key(e));
    return true;
  }));
  return Declaration{std::move(u)};
}

template <class Decl>
Status write_entity(Bytes& out, std::uint8_t id, const Decl& d) {
  // key_flags(d.key) supplies the key-related header bits, so the header and the wire expression
  // written after it agree.
  put_u8(out, static_cast<std::uint8_t>(id | key_flags(d.key)));
  put_zint(out, d.id);
  return write_wire_expr(out, d.key);
}

template <class Undecl>
Status write_undeclare(Bytes& out, std::uint8_t id, const Undecl& u) {
  // The header's offset is kept so that finish_extensions can be given it once extensions are
  // written.
  const std::size_t hp = out.size();
  put_u8(out, id);
  put_zint(out, u.id);
  // Without a key, the undeclaration is just the header and the id, with no extension.
  if (!u.key) return {};
  // Suffixes longer than kMaxU16 fail with EncodeLimit.
  if (u.key->suffix.size() > kMaxU16) return Error{ErrorKind::EncodeLimit, "undeclare key", 0};
  ExtWriter ext(out);
  ZP_CHECK(ext.zbuf_with(kExtUndeclareKey, [&](Bytes& b) -> Status {
    put_u8(b, static_cast<std::uint8_t>((u.key->has_suffix() ? kUndeclareKeyHasSuffix : 0) |
                                        (u.key->mapping == Mapping::Sender ? kUndeclareKeySender : 0)));
    put_zint(b, u.key->scope);
    // The suffix is written raw to the end of the buffer, matching the reader's use of rest().
    put_raw(b, as_bytes(u.key->suffix));
    return {};
  }));
  finish_extensions(out, hp, ext);
  return {};
}

}  // namespace

Result<Declaration> read_declaration(Reader& r) {
  const std::size_t start = r.offset();
  ZP_TRY(std::uint8_t header, r.u8("declaration"));
  // Each kind's id is compared after masking, so the flag bits never change which branch runs.
  switch (header & kIdMask) {
    case kDeclareKeyExpr: {
      DeclareKeyExpr d;
      ZP_TRY(d.id, r.zint_as<std::uint16_t>("D_KEYEXPR id"));
      // D_KEYEXPR keys always use receiver mapping, and only the N flag is read from the header.
      ZP_TRY(d.key, read_wire_expr(r, (header & kKeyFlagN) != 0, Mapping::Receiver));
      ZP_CHECK(skip_extensions(r, (header & kFlagZ) != 0, "D_KEYEXPR"));
      return Declaration{std::move(d)};
    }
    case kUndeclareKeyExpr: {
      UndeclareKeyExpr u;
      ZP_TRY(u.id, r.zint_as<std::uint16_t>("U_KEYEXPR id"));
      ZP_CHECK(skip_extensions(r, (header & kFlagZ) != 0, "U_KEYEXPR"));
      // U_KEYEXPR carries only the id; its extensions are skipped.
      return Declaration{u};
    }
    case kDeclareSubscriber: return read_entity<DeclareSubscriber>(r, header, "D_SUBSCRIBER");
    case kUndeclareSubscriber: return read_undeclare<UndeclareSubscriber>(r, header, "U_SUBSCRIBER");
    case kDeclareQueryable: {
      DeclareQueryable d;
      ZP_TRY(d.id, r.zint_as<std::uint32_t>("D_QUERYABLE id"));
      ZP_TRY(d.key, read_wire_expr(r, (header & kKeyFlagN) != 0, mapping_of(header)));
      ZP_CHECK(read_extensions(r, (header & kFlagZ) != 0, "D_QUERYABLE", [&](const Extension& e) -> Result<bool> {
        if (e.full_id() != kExtQueryableInfo) return false;
        // Inverse of the writer: z64 0x301 gives complete true and distance 3.
        d.info = QueryableInfo{(e.z64 & 0x01) != 0, static_cast<std::uint16_t>((e.z64 >> 8) & 0xffff)};
        return true;
      }));
      return Declaration{std::move(d)};
    }
    case kUndeclareQueryable: return read_undeclare<UndeclareQueryable>(r, header, "U_QUERYABLE");
    case kDeclareToken: return read_entity<DeclareToken>(r, header, "D_TOKEN");
    case kUndeclareToken: return read_undeclare<UndeclareToken>(r, header, "U_TOKEN");
    case kDeclareFinal: {
      ZP_CHECK(skip_extensions(r, (header & kFlagZ) != 0, "D_FINAL"));
      return Declaration{DeclareFinal{}};
    }
    // The error records the offset of the header byte, not where the reader stopped.
    default: return Error{ErrorKind::UnknownMessage, "declaration", start};
  }
}

Status write_declaration(Bytes& out, const Declaration& decl) {
  struct Visitor {
    Bytes& out;
    Status operator()(const DeclareKeyExpr& d) const {
      // Only the N flag is set here, matching the reader's fixed receiver mapping for D_KEYEXPR.
      put_u8(out, static_cast<std::uint8_t>(kDeclareKeyExpr | (d.key.has_suffix() ? kKeyFlagN : 0)));
      put_zint(out, d.id);
      return write_wire_expr(out, d.key);
    }
    Status operator()(const UndeclareKeyExpr& u) const {
      put_u8(out, kUndeclareKeyExpr);
      put_zint(out, u.id);
      return {};
    }
    Status operator()(const DeclareSubscriber& d) const { return write_entity(out, kDeclareSubscriber, d); }
    Status operator()(const UndeclareSubscriber& u) const { return write_undeclare(out, kUndeclareSubscriber, u); }
    Status operator()(const DeclareQueryable& d) const {
      const std::size_t hp = out.size();
      ZP_CHECK(write_entity(out, kDeclareQueryable, d));
      // Queryable info is optional, and without it no extension block is written.
      if (!d.info) return {};
      ExtWriter ext(out);
      // For example, complete with distance 3 gives 1 | (3 << 8) = 0x301.
      ext.z64(kExtQueryableInfo, (d.info->complete ? 1u : 0u) | (std::uint64_t{d.info->distance} << 8));
      finish_extensions(out, hp, ext);
      return {};
    }
    Status operator()(const UndeclareQueryable& u) const { return write_undeclare(out, kUndeclareQueryable, u); }
    Status operator()(const DeclareToken& d) const { return write_entity(out, kDeclareToken, d); }
    Status operator()(const UndeclareToken& u) const { return write_undeclare(out, kUndeclareToken, u); }
    Status operator()(const DeclareFinal&) const {
      // D_FINAL is the header byte alone, with no body or extensions.
      put_u8(out, kDeclareFinal);
      return {};
    }
  };
  // The Visitor has an overload for each alternative of the Declaration variant.
  return std::visit(Visitor{out}, decl);
}

}  // namespace zenoh::proto
