/*
 * Encodes and decodes the innermost message bodies: PUT and DEL inside pushes and replies, QUERY
 * inside requests, and REPLY or ERR inside responses. Each reader takes a header byte whose low
 * five bits name the message and whose high bits say which optional fields follow. It then reads
 * those fields in a fixed order, the extension block, and last the payload. Writers mirror that
 * order: they set flags from which optional fields are present and append the header, the fields,
 * the extensions through an ExtWriter, then the payload. The encode overloads at the end wrap each
 * writer in encode_or_rollback.
 */
#include "protocol/zenoh_codec.hpp"

#include "protocol/codec.hpp"
#include "protocol/extensions.hpp"
#include "protocol/fields.hpp"

namespace zenoh::proto {
namespace {

// The low five bits of a header carry the message id, and the three high bits are flags whose
// meaning depends on that id. That is why T and C share 0x20, and E and P share 0x40.
constexpr std::uint8_t kIdMask = 0x1f;
constexpr std::uint8_t kFlagT = 0x20;  // PUT/DEL: timestamp
constexpr std::uint8_t kFlagE = 0x40;  // PUT/ERR: encoding
constexpr std::uint8_t kFlagC = 0x20;  // QUERY/REPLY: consolidation
constexpr std::uint8_t kFlagP = 0x40;  // QUERY: parameters
constexpr std::uint8_t kFlagZ = 0x80;

// Extension full ids (ENC + M + ID) as each message defines them.
constexpr std::uint8_t kExtSourceInfo = ext::kEncZBuf | 0x01;       // 0x41
// Attachment ids differ per message: 0x03 for PUT, 0x02 for DEL and 0x05 for QUERY. In a QUERY,
// 0x03 is the body instead. Reading a QUERY with the PUT constant would take its body for an
// attachment.
constexpr std::uint8_t kExtPutAttachment = ext::kEncZBuf | 0x03;    // 0x43
constexpr std::uint8_t kExtDelAttachment = ext::kEncZBuf | 0x02;    // 0x42
constexpr std::uint8_t kExtQueryBody = ext::kEncZBuf | 0x03;        // 0x43
constexpr std::uint8_t kExtQueryAttachment = ext::kEncZBuf | 0x05;  // 0x45

// Parses the extension's own buffer through a separate Reader, so the body is read only inside the
// extension's bounds. Returning true marks the id as handled, unlike the false that the callbacks
// below return for ids they do not know.
Result<bool> read_source_info_ext(const Extension& e, std::optional<SourceInfo>& out) {
  Reader body = ext_body_reader(e);
  ZP_TRY(out, read_source_info(body));
  return true;
}

// Field order is fixed: timestamp if T is set, encoding if E is set, extensions if Z is set, and
// finally the payload as a length-prefixed slice. With E clear the encoding stays at its default,
// which is exactly when write_put leaves E clear, so a round trip keeps it.
Result<Put> read_put(Reader& r, std::uint8_t header) {
  Put put;
  if ((header & kFlagT) != 0) {
    ZP_TRY(put.timestamp, read_timestamp(r));
  }
  if ((header & kFlagE) != 0) {
    ZP_TRY(put.encoding, read_encoding(r));
  }
  ZP_CHECK(read_extensions(r, (header & kFlagZ) != 0, "PUT extension", [&](const Extension& e) -> Result<bool> {
    switch (e.full_id()) {
      case kExtSourceInfo: return read_source_info_ext(e, put.source_info);
      // std::optional::emplace replaces any earlier value, so a repeated attachment extension
      // keeps only the last one seen.
      case kExtPutAttachment: put.attachment.emplace(e.zbuf.begin(), e.zbuf.end()); return true;
      default: return false;
    }
  }));
  // The payload may be up to kMaxU32 bytes. The viewed bytes are copied into the Put's own buffer.
  ZP_TRY(ByteView payload, r.zslice("PUT payload", kMaxU32));
  put.payload.assign(payload.begin(), payload.end());
  return put;
}

// DEL has no E flag and no payload: the message ends after its extension block.
Result<Del> read_del(Reader& r, std::uint8_t header) {
  Del del;
  if ((header & kFlagT) != 0) {
    ZP_TRY(del.timestamp, read_timestamp(r));
  }
  ZP_CHECK(read_extensions(r, (header & kFlagZ) != 0, "DEL extension", [&](const Extension& e) -> Result<bool> {
    switch (e.full_id()) {
      case kExtSourceInfo: return read_source_info_ext(e, del.source_info);
      case kExtDelAttachment: del.attachment.emplace(e.zbuf.begin(), e.zbuf.end()); return true;
      default: return false;
    }
  }));
  return del;
}

// hp is the offset of the header byte. It is passed to finish_extensions because the header
// written here never sets the Z flag itself, yet read_put reads extensions only when Z is set.
Status write_put(Bytes& out, const Put& put) {
  const std::size_t hp = out.size();
  std::uint8_t header = zid::kPut;
  if (put.timestamp) header |= kFlagT;
  // E and the encoding are written only for a non-default encoding, matching read_put's default
  // when E is clear.
  if (!put.encoding.is_default()) header |= kFlagE;
  put_u8(out, header);
  if (put.timestamp) ZP_CHECK(write_timestamp(out, *put.timestamp));
  if (!put.encoding.is_default()) ZP_CHECK(write_encoding(out, put.encoding));
  ExtWriter ext(out);
  if (put.source_info)
    ZP_CHECK(ext.zbuf_with(kExtSourceInfo, [&](Bytes& b) { return write_source_info(b, *put.source_info); }));
  if (put.attachment) ext.zbuf(kExtPutAttachment, *put.attachment);
  finish_extensions(out, hp, ext);
  // The payload goes last, after any extensions, in the same order read_put expects.
  return put_zslice(out, put.payload, kMaxU32, "PUT payload");
}

Status write_del(Bytes& out, const Del& del) {
  const std::size_t hp = out.size();
  // Only the T flag applies to DEL, so the header is the id plus T when a timestamp is present.
  put_u8(out, static_cast<std::uint8_t>(zid::kDel | (del.timestamp ? kFlagT : 0)));
  if (del.timestamp) ZP_CHECK(write_timestamp(out, *del.timestamp));
  ExtWriter ext(out);
  if (del.source_info)
    ZP_CHECK(ext.zbuf_with(kExtSourceInfo, [&](Bytes& b) { return write_source_info(b, *del.source_info); }));
  if (del.attachment) ext.zbuf(kExtDelAttachment, *del.attachment);
  finish_extensions(out, hp, ext);
  return {};
}

}  // namespace

Status write_query(Bytes& out, const Query& q) {
  // The length is checked before anything is appended, so an over-long parameter string fails
  // without leaving a half-written header in out. put_zslice repeats the same limit later.
  if (q.parameters && q.parameters->size() > kMaxU16) return Error{ErrorKind::EncodeLimit, "QUERY parameters", 0};
  const std::size_t hp = out.size();
  std::uint8_t header = zid::kQuery;
  if (q.consolidation) header |= kFlagC;
  if (q.parameters) header |= kFlagP;
  put_u8(out, header);
  // The consolidation is written as its raw wire number, not mapped through the Consolidation
  // enum.
  if (q.consolidation) put_zint(out, *q.consolidation);
  if (q.parameters) ZP_CHECK(put_zslice(out, as_bytes(*q.parameters), kMaxU16, "QUERY parameters"));
  ExtWriter ext(out);
  if (q.source_info)
    ZP_CHECK(ext.zbuf_with(kExtSourceInfo, [&](Bytes& b) { return write_source_info(b, *q.source_info); }));
  // The body extension holds the encoding followed by the raw payload. read_query takes everything
  // after the encoding as payload.
  if (q.body)
    ZP_CHECK(ext.zbuf_with(kExtQueryBody, [&](Bytes& b) -> Status {
      ZP_CHECK(write_encoding(b, q.body->encoding));
      put_raw(b, q.body->payload);  // no inner length: the extension length delimits it
      return {};
    }));
  if (q.attachment) ext.zbuf(kExtQueryAttachment, *q.attachment);
  finish_extensions(out, hp, ext);
  return {};
}

Status write_push_body(Bytes& out, const PushBody& body) {
  if (const auto* put = std::get_if<Put>(&body)) return write_put(out, *put);
  return write_del(out, std::get<Del>(body));
}

// A REPLY header carries only the C flag and never Z. Its optional consolidation is followed by a
// complete PUT or DEL with its own header, so the inner message keeps its own flags and
// extensions.
Status write_response_body(Bytes& out, const ResponseBody& body) {
  if (const auto* reply = std::get_if<Reply>(&body)) {
    put_u8(out, static_cast<std::uint8_t>(zid::kReply | (reply->consolidation ? kFlagC : 0)));
    if (reply->consolidation) put_zint(out, *reply->consolidation);
    return write_push_body(out, reply->body);
  }
  const Err& err = std::get<Err>(body);
  // ERR is laid out like PUT without a timestamp: optional encoding, extensions, then a
  // length-prefixed payload.
  const std::size_t hp = out.size();
  put_u8(out, static_cast<std::uint8_t>(zid::kErr | (err.encoding.is_default() ? 0 : kFlagE)));
  if (!err.encoding.is_default()) ZP_CHECK(write_encoding(out, err.encoding));
  ExtWriter ext(out);
  if (err.source_info)
    ZP_CHECK(ext.zbuf_with(kExtSourceInfo, [&](Bytes& b) { return write_source_info(b, *err.source_info); }));
  finish_extensions(out, hp, ext);
  return put_zslice(out, err.payload, kMaxU32, "ERR payload");
}

Result<PushBody> read_push_body(Reader& r) {
  // The offset is taken before the header byte is consumed, so an UnknownMessage error points at
  // the offending header.
  const std::size_t start = r.offset();
  ZP_TRY(std::uint8_t header, r.u8("push body"));
  switch (header & kIdMask) {
    case zid::kPut: {
      ZP_TRY(Put put, read_put(r, header));
      return PushBody{std::move(put)};
    }
    case zid::kDel: {
      ZP_TRY(Del del, read_del(r, header));
      return PushBody{std::move(del)};
    }
    default: return Error{ErrorKind::UnknownMessage, "push body", start};
  }
}

Result<Query> read_query(Reader& r) {
  const std::size_t start = r.offset();
  ZP_TRY(std::uint8_t header, r.u8("QUERY"));
  // Only a QUERY id is accepted here. Any other id is reported at the header's offset.
  if ((header & kIdMask) != zid::kQuery) return Error{ErrorKind::UnknownMessage, "request body", start};
  Query q;
  if ((header & kFlagC) != 0) {
    ZP_TRY(q.consolidation, r.zint("QUERY consolidation"));
  }
  if ((header & kFlagP) != 0) {
    // With P set, an empty slice yields an empty string rather than nullopt, so presence of the
    // flag survives a round trip.
    ZP_TRY(ByteView params, r.zslice("QUERY parameters", kMaxU16));
    q.parameters = to_string(params);
  }
  ZP_CHECK(read_extensions(r, (header & kFlagZ) != 0, "QUERY extension", [&](const Extension& e) -> Result<bool> {
    switch (e.full_id()) {
      case kExtSourceInfo: return read_source_info_ext(e, q.source_info);
      case kExtQueryBody: {
        Reader body = ext_body_reader(e);
        Value value;
        // The encoding comes first inside the extension. Whatever follows in the extension buffer
        // is the payload, with no length of its own.
        ZP_TRY(value.encoding, read_encoding(body));
        ByteView payload = body.rest();
        value.payload.assign(payload.begin(), payload.end());
        q.body = std::move(value);
        return true;
      }
      case kExtQueryAttachment: q.attachment.emplace(e.zbuf.begin(), e.zbuf.end()); return true;
      default: return false;
    }
  }));
  return q;
}

Result<ResponseBody> read_response_body(Reader& r) {
  const std::size_t start = r.offset();
  ZP_TRY(std::uint8_t header, r.u8("response body"));
  switch (header & kIdMask) {
    case zid::kReply: {
      Reply reply;
      if ((header & kFlagC) != 0) {
        ZP_TRY(reply.consolidation, r.zint("REPLY consolidation"));
      }
      // REPLY extensions are skipped, not kept. The PUT or DEL that follows is read as a full
      // message with its own header.
      ZP_CHECK(skip_extensions(r, (header & kFlagZ) != 0, "REPLY extension"));
      ZP_TRY(reply.body, read_push_body(r));
      return ResponseBody{std::move(reply)};
    }
    case zid::kErr: {
      Err err;
      if ((header & kFlagE) != 0) {
        ZP_TRY(err.encoding, read_encoding(r));
      }
      ZP_CHECK(read_extensions(r, (header & kFlagZ) != 0, "ERR extension", [&](const Extension& e) -> Result<bool> {
        // Source info is the only ERR extension recognised. Any other id is reported as unknown to
        // read_extensions through the false return.
        if (e.full_id() == kExtSourceInfo) return read_source_info_ext(e, err.source_info);
        return false;
      }));
      ZP_TRY(ByteView payload, r.zslice("ERR payload", kMaxU32));
      err.payload.assign(payload.begin(), payload.end());
      return ResponseBody{std::move(err)};
    }
    default: return Error{ErrorKind::UnknownMessage, "response body", start};
  }
}

// Public entry points: each appends one message to out through the matching writer under
// encode_or_rollback.
Status encode(const PushBody& body, Bytes& out) { return encode_or_rollback(out, body, &write_push_body); }
Status encode(const ResponseBody& body, Bytes& out) { return encode_or_rollback(out, body, &write_response_body); }
Status encode(const Query& query, Bytes& out) { return encode_or_rollback(out, query, &write_query); }

}  // namespace zenoh::proto
