/*
 * Decodes and encodes the network-layer messages: read_network_message dispatches on the header's
 * low five bits to a per-message reader, and the Writer visitor writes each NetworkMessage
 * variant. Each message is a header, fixed fields, an extension chain and then a body, and the
 * header's Z bit says whether extensions follow. Readers pass each extension first to
 * read_common_ext (QoS, timestamp, node id), then to a message-specific handler; an unknown
 * mandatory one fails the message. Writers record the header position, append extensions through
 * an ExtWriter, and set Z in the header with finish_extensions once any was written.
 */
#include "protocol/network_codec.hpp"

#include "protocol/declaration_codec.hpp"
#include "protocol/extensions.hpp"
#include "protocol/fields.hpp"
#include "protocol/zenoh_codec.hpp"

namespace zenoh::proto {
namespace {

// Bit 5 is shared: DECLARE uses it as I, keyed messages as N, and INTEREST and OAM as the low bit
// of a two-bit field.
constexpr std::uint8_t kFlagI = 0x20;  // DECLARE: interest id present
constexpr std::uint8_t kFlagZ = 0x80;
constexpr std::uint8_t kModeShift = 5;

// Each id combines the encoding bits, the mandatory bit and a 4-bit id; node id and target carry
// the mandatory bit, so a reader that does not know them fails the message.
constexpr std::uint8_t kExtQoS = ext::kEncZ64 | 0x01;                       // 0x21
constexpr std::uint8_t kExtTimestamp = ext::kEncZBuf | 0x02;                // 0x42
constexpr std::uint8_t kExtNodeId = ext::kEncZ64 | ext::kMandatory | 0x03;  // 0x33
constexpr std::uint8_t kExtTarget = ext::kEncZ64 | ext::kMandatory | 0x04;  // 0x34
constexpr std::uint8_t kExtBudget = ext::kEncZ64 | 0x05;                    // 0x25
constexpr std::uint8_t kExtTimeout = ext::kEncZ64 | 0x06;                   // 0x26
constexpr std::uint8_t kExtResponder = ext::kEncZBuf | 0x03;                // 0x43

// INTEREST options byte.
constexpr std::uint8_t kOptKeyExprs = 0x01;
constexpr std::uint8_t kOptSubscribers = 0x02;
constexpr std::uint8_t kOptQueryables = 0x04;
constexpr std::uint8_t kOptTokens = 0x08;
// Restricted means a key expression follows the options byte; Named and Mapping then act as its N
// and M flags.
constexpr std::uint8_t kOptRestricted = 0x10;
constexpr std::uint8_t kOptNamed = 0x20;
constexpr std::uint8_t kOptMapping = 0x40;
constexpr std::uint8_t kOptAggregate = 0x80;

// Handles the extensions every network message may carry; false = not one of them.
Result<bool> read_common_ext(const Extension& e, NetworkExtensions& ext) {
  switch (e.full_id()) {
    // Only the low byte of the varint is kept; higher bits are dropped without error.
    case kExtQoS: ext.qos = QoS{static_cast<std::uint8_t>(e.z64 & 0xff)}; return true;
    case kExtTimestamp: {
      // The timestamp is parsed from the zbuf contents; any bytes left after it are not checked.
      Reader body = ext_body_reader(e);
      ZP_TRY(ext.timestamp, read_timestamp(body));
      return true;
    }
    case kExtNodeId:
      if (e.z64 > kMaxU16) return Error{ErrorKind::Overflow, "node id", e.body_offset};
      ext.node_id = static_cast<std::uint16_t>(e.z64);
      return true;
    default: return false;
  }
}

template <class Extra>
Status read_net_extensions(Reader& r, std::uint8_t header, const char* what, NetworkExtensions& ext, Extra&& extra) {
  // Common extensions are tried first, so a message-specific handler never sees QoS, timestamp or
  // node id.
  return read_extensions(r, (header & kFlagZ) != 0, what, [&](const Extension& e) -> Result<bool> {
    ZP_TRY(bool known, read_common_ext(e, ext));
    if (known) return true;
    return extra(e);
  });
}

// For messages with no extensions of their own: anything that is not common counts as unknown.
Status read_net_extensions(Reader& r, std::uint8_t header, const char* what, NetworkExtensions& ext) {
  return read_net_extensions(r, header, what, ext, [](const Extension&) -> Result<bool> { return false; });
}

Status write_common_ext(ExtWriter& w, const NetworkExtensions& ext) {
  if (ext.qos) w.z64(kExtQoS, ext.qos->raw);
  if (ext.timestamp) ZP_CHECK(w.zbuf_with(kExtTimestamp, [&](Bytes& b) { return write_timestamp(b, *ext.timestamp); }));
  return {};
}

// Node id comes last in the order Rust writes extensions.
void write_node_id(ExtWriter& w, const NetworkExtensions& ext) {
  if (ext.node_id) w.z64(kExtNodeId, *ext.node_id);
}

Result<NetworkMessage> read_push(Reader& r, std::uint8_t header) {
  Push m;
  // The key precedes the extension chain; N says whether a suffix follows the scope, and M sets
  // the mapping.
  ZP_TRY(m.key, read_wire_expr(r, (header & kKeyFlagN) != 0, mapping_of(header)));
  ZP_CHECK(read_net_extensions(r, header, "PUSH extension", m.ext));
  ZP_TRY(m.body, read_push_body(r));
  return NetworkMessage{std::move(m)};
}

Result<NetworkMessage> read_request(Reader& r, std::uint8_t header) {
  Request m;
  ZP_TRY(m.id, r.zint_as<std::uint32_t>("REQUEST id"));
  ZP_TRY(m.key, read_wire_expr(r, (header & kKeyFlagN) != 0, mapping_of(header)));
  ZP_CHECK(read_net_extensions(r, header, "REQUEST extension", m.ext, [&](const Extension& e) -> Result<bool> {
    switch (e.full_id()) {
      case kExtTarget:
        // Values above AllComplete are rejected, so the cast below receives only values from 0 to
        // AllComplete.
        if (e.z64 > static_cast<std::uint64_t>(QueryTarget::AllComplete))
          return Error{ErrorKind::InvalidValue, "query target", e.body_offset};
        m.target = static_cast<QueryTarget>(e.z64);
        return true;
      case kExtBudget:
        if (e.z64 > kMaxU32) return Error{ErrorKind::Overflow, "query budget", e.body_offset};
        m.budget = static_cast<std::uint32_t>(e.z64);
        return true;
      // The timeout keeps the full 64-bit value with no range check.
      case kExtTimeout: m.timeout_ms = e.z64; return true;
      default: return false;
    }
  }));
  ZP_TRY(m.body, read_query(r));
  return NetworkMessage{std::move(m)};
}

Result<NetworkMessage> read_response(Reader& r, std::uint8_t header) {
  Response m;
  ZP_TRY(m.request_id, r.zint_as<std::uint32_t>("RESPONSE request id"));
  ZP_TRY(m.key, read_wire_expr(r, (header & kKeyFlagN) != 0, mapping_of(header)));
  ZP_CHECK(read_net_extensions(r, header, "RESPONSE extension", m.ext, [&](const Extension& e) -> Result<bool> {
    // Only the responder extension is message-specific; its zbuf holds an entity global id, parsed
    // with a reader of its own.
    if (e.full_id() != kExtResponder) return false;
    Reader body = ext_body_reader(e);
    ZP_TRY(m.responder, read_entity_global_id(body));
    return true;
  }));
  ZP_TRY(m.body, read_response_body(r));
  return NetworkMessage{std::move(m)};
}

Result<NetworkMessage> read_response_final(Reader& r, std::uint8_t header) {
  ResponseFinal m;
  ZP_TRY(m.request_id, r.zint_as<std::uint32_t>("RESPONSE_FINAL request id"));
  ZP_CHECK(read_net_extensions(r, header, "RESPONSE_FINAL extension", m.ext));
  return NetworkMessage{m};
}

Result<NetworkMessage> read_declare(Reader& r, std::uint8_t header) {
  Declare m;
  if ((header & kFlagI) != 0) {
    ZP_TRY(m.interest_id, r.zint_as<std::uint32_t>("DECLARE interest id"));
  }
  ZP_CHECK(read_net_extensions(r, header, "DECLARE extension", m.ext));
  ZP_TRY(m.body, read_declaration(r));
  return NetworkMessage{std::move(m)};
}

Result<NetworkMessage> read_interest(Reader& r, std::uint8_t header) {
  Interest m;
  // Header bits 5-6 give the mode, so 0b11 means CurrentFuture; Final carries neither an options
  // byte nor a restriction.
  m.mode = static_cast<InterestMode>((header >> kModeShift) & 0x03);
  ZP_TRY(m.id, r.zint_as<std::uint32_t>("INTEREST id"));
  if (m.mode != InterestMode::Final) {
    ZP_TRY(std::uint8_t opts, r.u8("INTEREST options"));
    m.options.keyexprs = (opts & kOptKeyExprs) != 0;
    m.options.subscribers = (opts & kOptSubscribers) != 0;
    m.options.queryables = (opts & kOptQueryables) != 0;
    m.options.tokens = (opts & kOptTokens) != 0;
    m.options.aggregate = (opts & kOptAggregate) != 0;
    // With R set, N and M from the options byte replace the header flags read_wire_expr usually
    // gets; e.g. opts 0x73 asks for keyexprs and subscribers under a named, sender-mapped key.
    if ((opts & kOptRestricted) != 0) {
      const Mapping mapping = (opts & kOptMapping) != 0 ? Mapping::Sender : Mapping::Receiver;
      ZP_TRY(m.restriction, read_wire_expr(r, (opts & kOptNamed) != 0, mapping));
    }
  }
  // Here the extensions come after the options and restriction, not directly after the id.
  ZP_CHECK(read_net_extensions(r, header, "INTEREST extension", m.ext));
  return NetworkMessage{std::move(m)};
}

Result<NetworkMessage> read_oam(Reader& r, std::uint8_t header) {
  NetworkOam m;
  ZP_TRY(m.id, r.zint_as<std::uint16_t>("OAM id"));
  ZP_CHECK(read_net_extensions(r, header, "OAM extension", m.ext));
  // Header bits 5-6 select the body encoding; only 0-2 are accepted by read_oam_body.
  ZP_TRY(m.body, read_oam_body(r, static_cast<std::uint8_t>((header >> 5) & 0x03)));
  return NetworkMessage{std::move(m)};
}

// Visitor that writes each NetworkMessage variant to out; hp records the header position so that
// finish_extensions can set its Z bit once the chain is written.
struct Writer {
  Bytes& out;

  Status operator()(const Push& m) const {
    const std::size_t hp = out.size();
    put_u8(out, static_cast<std::uint8_t>(nid::kPush | key_flags(m.key)));
    ZP_CHECK(write_wire_expr(out, m.key));
    ExtWriter w(out);
    ZP_CHECK(write_common_ext(w, m.ext));
    write_node_id(w, m.ext);
    finish_extensions(out, hp, w);
    return write_push_body(out, m.body);
  }
  Status operator()(const Request& m) const {
    const std::size_t hp = out.size();
    put_u8(out, static_cast<std::uint8_t>(nid::kRequest | key_flags(m.key)));
    put_zint(out, m.id);
    ZP_CHECK(write_wire_expr(out, m.key));
    ExtWriter w(out);
    ZP_CHECK(write_common_ext(w, m.ext));
    // Written order is common extensions, target, budget, timeout, then node id; readers accept
    // any order.
    if (m.target) w.z64(kExtTarget, static_cast<std::uint64_t>(*m.target));
    if (m.budget) w.z64(kExtBudget, *m.budget);
    if (m.timeout_ms) w.z64(kExtTimeout, *m.timeout_ms);
    write_node_id(w, m.ext);
    finish_extensions(out, hp, w);
    return write_query(out, m.body);
  }
  Status operator()(const Response& m) const {
    const std::size_t hp = out.size();
    put_u8(out, static_cast<std::uint8_t>(nid::kResponse | key_flags(m.key)));
    put_zint(out, m.request_id);
    ZP_CHECK(write_wire_expr(out, m.key));
    ExtWriter w(out);
    ZP_CHECK(write_common_ext(w, m.ext));
    if (m.responder)
      ZP_CHECK(w.zbuf_with(kExtResponder, [&](Bytes& b) { return write_entity_global_id(b, *m.responder); }));
    write_node_id(w, m.ext);
    finish_extensions(out, hp, w);
    return write_response_body(out, m.body);
  }
  Status operator()(const ResponseFinal& m) const {
    const std::size_t hp = out.size();
    // No key flags, since RESPONSE_FINAL carries no key expression.
    put_u8(out, nid::kResponseFinal);
    put_zint(out, m.request_id);
    return write_ext_only(hp, m.ext);
  }
  Status operator()(const Declare& m) const {
    const std::size_t hp = out.size();
    put_u8(out, static_cast<std::uint8_t>(nid::kDeclare | (m.interest_id ? kFlagI : 0)));
    if (m.interest_id) put_zint(out, *m.interest_id);
    ZP_CHECK(write_ext_only(hp, m.ext));
    return write_declaration(out, m.body);
  }
  Status operator()(const Interest& m) const {
    const std::size_t hp = out.size();
    put_u8(out, static_cast<std::uint8_t>(nid::kInterest | (static_cast<std::uint8_t>(m.mode) << kModeShift)));
    put_zint(out, m.id);
    if (m.mode != InterestMode::Final) {
      // Options byte: keyexprs plus tokens under a sender-mapped key without suffix gives
      // 0x01|0x08|0x10|0x40 = 0x59.
      std::uint8_t opts = 0;
      if (m.options.keyexprs) opts |= kOptKeyExprs;
      if (m.options.subscribers) opts |= kOptSubscribers;
      if (m.options.queryables) opts |= kOptQueryables;
      if (m.options.tokens) opts |= kOptTokens;
      if (m.options.aggregate) opts |= kOptAggregate;
      if (m.restriction) {
        opts |= kOptRestricted;
        if (m.restriction->has_suffix()) opts |= kOptNamed;
        if (m.restriction->mapping == Mapping::Sender) opts |= kOptMapping;
      }
      put_u8(out, opts);
      // The restriction key follows the options byte; its N and M flags went into opts, not into
      // the header.
      if (m.restriction) ZP_CHECK(write_wire_expr(out, *m.restriction));
    }
    return write_ext_only(hp, m.ext);
  }
  Status operator()(const NetworkOam& m) const {
    const std::size_t hp = out.size();
    put_u8(out, static_cast<std::uint8_t>(nid::kOam | (static_cast<std::uint8_t>(m.body.kind) << 5)));
    put_zint(out, m.id);
    ZP_CHECK(write_ext_only(hp, m.ext));
    // write_oam_body returns nothing; the encoding it follows was already put into header bits 5-6
    // from body.kind.
    write_oam_body(out, m.body);
    return {};
  }

 private:
  // Shared tail for messages without extensions of their own: common extensions, then node id,
  // then the header's Z bit.
  Status write_ext_only(std::size_t hp, const NetworkExtensions& ext) const {
    ExtWriter w(out);
    ZP_CHECK(write_common_ext(w, ext));
    write_node_id(w, ext);
    finish_extensions(out, hp, w);
    return {};
  }
};

}  // namespace

// Encoding 0 has no body, 1 a varint, 2 a length-prefixed buffer copied out of the input.
Result<OamBody> read_oam_body(Reader& r, std::uint8_t enc) {
  OamBody body;
  switch (enc) {
    case 0: body.kind = OamBody::Kind::Unit; break;
    case 1: {
      body.kind = OamBody::Kind::Z64;
      ZP_TRY(body.z64, r.zint("OAM body"));
      break;
    }
    case 2: {
      body.kind = OamBody::Kind::ZBuf;
      ZP_TRY(ByteView bytes, r.zslice("OAM body", kMaxU64));
      body.zbuf.assign(bytes.begin(), bytes.end());
      break;
    }
    default: return r.error(ErrorKind::InvalidValue, "OAM body encoding");
  }
  return body;
}

void write_oam_body(Bytes& out, const OamBody& body) {
  switch (body.kind) {
    case OamBody::Kind::Unit: break;
    case OamBody::Kind::Z64: put_zint(out, body.z64); break;
    case OamBody::Kind::ZBuf:
      put_zint(out, body.zbuf.size());
      put_raw(out, body.zbuf);
      break;
  }
}

Result<NetworkMessage> read_network_message(Reader& r) {
  const std::size_t start = r.offset();
  ZP_TRY(std::uint8_t header, r.u8("network message"));
  // The message id is in the low five bits; bits 5-7 are flags that each reader interprets.
  switch (header & 0x1f) {
    case nid::kPush: return read_push(r, header);
    case nid::kRequest: return read_request(r, header);
    case nid::kResponse: return read_response(r, header);
    case nid::kResponseFinal: return read_response_final(r, header);
    case nid::kDeclare: return read_declare(r, header);
    case nid::kInterest: return read_interest(r, header);
    case nid::kOam: return read_oam(r, header);
    default: return Error{ErrorKind::UnknownMessage, "network message", start};
  }
}

Status write_network_message(Bytes& out, const NetworkMessage& msg) { return std::visit(Writer{out}, msg); }

Status encode(const NetworkMessage& msg, Bytes& out) { return encode_or_rollback(out, msg, &write_network_message); }

// Exactly one message must fill bytes; anything left after it fails with TrailingBytes.
Result<NetworkMessage> decode_network_message(ByteView bytes) {
  return decode_guarded([&]() -> Result<NetworkMessage> {
    Reader r(bytes);
    ZP_TRY(NetworkMessage msg, read_network_message(r));
    if (!r.empty()) return r.error(ErrorKind::TrailingBytes, "network message");
    return msg;
  });
}

// Reads messages back to back until bytes is used up; messages decoded before a failure stay
// appended to out.
Status decode_network_messages(ByteView bytes, std::vector<NetworkMessage>& out) {
  return decode_guarded([&]() -> Status {
    Reader r(bytes);
    while (!r.empty()) {
      ZP_TRY(NetworkMessage msg, read_network_message(r));
      out.push_back(std::move(msg));
    }
    return {};
  });
}

}  // namespace zenoh::proto
