/*
 * Decodes and encodes transport messages: INIT, OPEN, CLOSE, KEEP_ALIVE, FRAME, FRAGMENT and OAM.
 * decode_batch reads messages until the batch is empty, dispatching on the low five bits of each
 * header. A FRAME hands its body to the network codec, while a FRAGMENT keeps its raw chunk. The
 * encode entry points run the Writer visitor or a header writer under encode_or_rollback, so a
 * failed encode leaves `out` as it was. Extensions are read through read_extensions callbacks that
 * return false for ids they do not handle, and written through ExtWriter followed by
 * finish_extensions on the header position.
 */
#include "protocol/codec.hpp"
#include "protocol/extensions.hpp"
#include "protocol/fields.hpp"
#include "protocol/network_codec.hpp"

namespace zenoh::proto {
namespace {

constexpr std::uint8_t kOam = 0x00;
constexpr std::uint8_t kInit = 0x01;
constexpr std::uint8_t kOpen = 0x02;
constexpr std::uint8_t kClose = 0x03;
constexpr std::uint8_t kKeepAlive = 0x04;
constexpr std::uint8_t kFrame = 0x05;
constexpr std::uint8_t kFragment = 0x06;
constexpr std::uint8_t kJoin = 0x07;

constexpr std::uint8_t kFlagA = 0x20;  // INIT/OPEN: ack
constexpr std::uint8_t kFlagS = 0x40;  // INIT: size params; CLOSE uses 0x20 for session
constexpr std::uint8_t kFlagT = 0x40;  // OPEN: lease in seconds
constexpr std::uint8_t kFlagCloseSession = 0x20;
constexpr std::uint8_t kFlagR = 0x20;     // FRAME/FRAGMENT: reliable
constexpr std::uint8_t kFlagMore = 0x40;  // FRAGMENT: more fragments follow
constexpr std::uint8_t kFlagZ = 0x80;

// INIT extensions.
constexpr std::uint8_t kExtQoS = ext::kEncUnit | 0x01;           // 0x01
constexpr std::uint8_t kExtQoSLink = ext::kEncZ64 | 0x01;        // 0x21
constexpr std::uint8_t kExtInitShm = ext::kEncZBuf | 0x02;       // 0x42
constexpr std::uint8_t kExtAuth = ext::kEncZBuf | 0x03;          // 0x43
constexpr std::uint8_t kExtMultiLink = ext::kEncZBuf | 0x04;     // 0x44
constexpr std::uint8_t kExtMultiLinkAck = ext::kEncUnit | 0x04;  // 0x04 (OPEN Ack)
constexpr std::uint8_t kExtLowLatency = ext::kEncUnit | 0x05;    // 0x05
constexpr std::uint8_t kExtCompression = ext::kEncUnit | 0x06;   // 0x06
constexpr std::uint8_t kExtPatch = ext::kEncZ64 | 0x07;          // 0x27
constexpr std::uint8_t kExtOpenShm = ext::kEncZ64 | 0x02;        // 0x22
// FRAME / FRAGMENT extensions.
constexpr std::uint8_t kExtFrameQoS = ext::kEncZ64 | ext::kMandatory | 0x01;  // 0x31
constexpr std::uint8_t kExtFirst = ext::kEncUnit | 0x02;                      // 0x02
constexpr std::uint8_t kExtDrop = ext::kEncUnit | 0x03;                       // 0x03

// The largest seconds value that can be multiplied by 1000 without wrapping a u64.
constexpr std::uint64_t kMaxLeaseSeconds = kMaxU64 / 1000;

// Cookies and extension buffers are views into the batch, so copying lets a decoded message
// outlive the batch.
Bytes copy(ByteView v) { return Bytes(v.begin(), v.end()); }

Result<TransportMessage> read_init(Reader& r, std::uint8_t header) {
  Init m;
  m.ack = (header & kFlagA) != 0;
  ZP_TRY(m.version, r.u8("INIT version"));
  const std::size_t flags_at = r.offset();
  ZP_TRY(std::uint8_t flags, r.u8("INIT flags"));
  // The low two bits hold whatami, and the value 3 is rejected. The error points at the flags
  // byte.
  if ((flags & 0x03) == 0x03) return Error{ErrorKind::InvalidValue, "INIT whatami", flags_at};
  m.whatami = static_cast<WhatAmI>(flags & 0x03);
  // The high nibble stores the zid length minus one, giving 1 to 16 bytes. Flags 0x31 mean a
  // 4-byte zid and whatami 1.
  ZP_TRY(m.zid, read_zid(r, std::size_t{(flags >> 4) & 0x0fu} + 1, "INIT zid"));
  if ((header & kFlagS) != 0) {
    SizeParams sizes;
    ZP_TRY(sizes.resolution, r.u8("INIT resolution"));
    ZP_TRY(sizes.batch_size, r.u16_le("INIT batch size"));
    m.sizes = sizes;
  }
  // Only an INIT ack carries a cookie, which may be at most 65535 bytes long.
  if (m.ack) {
    ZP_TRY(ByteView cookie, r.zslice("INIT cookie", kMaxU16));
    m.cookie = copy(cookie);
  }
  ZP_CHECK(read_extensions(r, (header & kFlagZ) != 0, "INIT extension", [&](const Extension& e) -> Result<bool> {
    switch (e.full_id()) {
      case kExtQoS: m.qos = true; return true;
      case kExtQoSLink: m.qos_link = e.z64; return true;
      case kExtInitShm: m.shm = copy(e.zbuf); return true;
      case kExtAuth: m.auth = copy(e.zbuf); return true;
      case kExtMultiLink: m.multilink = copy(e.zbuf); return true;
      case kExtLowLatency: m.lowlatency = true; return true;
      case kExtCompression: m.compression = true; return true;
      case kExtPatch: m.patch = e.z64; return true;
      default: return false;
    }
  }));
  return TransportMessage{std::move(m)};
}

Result<TransportMessage> read_open(Reader& r, std::uint8_t header) {
  Open m;
  m.ack = (header & kFlagA) != 0;
  const std::size_t lease_at = r.offset();
  ZP_TRY(std::uint64_t lease, r.zint("OPEN lease"));
  // With the T flag the lease is in seconds, so 10 becomes 10000 ms. Overflow is checked before
  // the multiplication.
  if ((header & kFlagT) != 0) {
    if (lease > kMaxLeaseSeconds) return Error{ErrorKind::Overflow, "OPEN lease", lease_at};
    lease *= 1000;
  }
  m.lease_ms = lease;
  ZP_TRY(m.initial_sn, r.zint("OPEN initial sn"));
  // Here the cookie travels in the request, not the ack, which is the reverse of INIT.
  if (!m.ack) {
    ZP_TRY(ByteView cookie, r.zslice("OPEN cookie", kMaxU16));
    m.cookie = copy(cookie);
  }
  ZP_CHECK(read_extensions(r, (header & kFlagZ) != 0, "OPEN extension", [&](const Extension& e) -> Result<bool> {
    switch (e.full_id()) {
      case kExtQoS: m.qos = true; return true;
      case kExtOpenShm: m.shm = e.z64; return true;
      case kExtAuth: m.auth = copy(e.zbuf); return true;
      case kExtMultiLink: m.multilink = copy(e.zbuf); return true;
      // The ack's unit marker is stored as an empty buffer, and the writer turns an ack's empty
      // buffer back into that marker.
      case kExtMultiLinkAck: m.multilink = Bytes{}; return true;
      case kExtLowLatency: m.lowlatency = true; return true;
      case kExtCompression: m.compression = true; return true;
      default: return false;
    }
  }));
  return TransportMessage{std::move(m)};
}

// QoS (and, for fragments, the First/Drop markers) of FRAME, FRAGMENT and OAM.
Result<std::optional<QoS>> read_frame_qos(Reader& r, std::uint8_t header, const char* what, bool* first = nullptr,
                                          bool* drop = nullptr) {
  // First and Drop are recorded only when the caller passes pointers. FRAME and OAM pass none, so
  // those ids fall to the false branch. QoS keeps only the low 8 bits of the z64.
  std::optional<QoS> qos;
  ZP_CHECK(read_extensions(r, (header & kFlagZ) != 0, what, [&](const Extension& e) -> Result<bool> {
    switch (e.full_id()) {
      case kExtFrameQoS: qos = QoS{static_cast<std::uint8_t>(e.z64 & 0xff)}; return true;
      case kExtFirst:
        if (first == nullptr) return false;
        *first = true;
        return true;
      case kExtDrop:
        if (drop == nullptr) return false;
        *drop = true;
        return true;
      default: return false;
    }
  }));
  return qos;
}

Result<TransportMessage> read_frame(Reader& r, std::uint8_t header) {
  Frame m;
  m.reliable = (header & kFlagR) != 0;
  ZP_TRY(m.sn, r.zint("FRAME sn"));
  ZP_TRY(m.qos, read_frame_qos(r, header, "FRAME extension"));
  // Network messages run to the end of the batch or up to the next transport message.
  while (!r.empty()) {
    ZP_TRY(std::uint8_t next, r.peek("FRAME"));
    // Any header with low bits below 0x19 belongs to the transport layer. The loop stops there,
    // and decode_batch reads that header as the next transport message.
    if (!is_network_message(next)) break;
    ZP_TRY(NetworkMessage msg, read_network_message(r));
    m.messages.push_back(std::move(msg));
  }
  return TransportMessage{std::move(m)};
}

Result<TransportMessage> read_fragment(Reader& r, std::uint8_t header) {
  Fragment m;
  m.reliable = (header & kFlagR) != 0;
  m.more = (header & kFlagMore) != 0;
  ZP_TRY(m.sn, r.zint("FRAGMENT sn"));
  ZP_TRY(m.qos, read_frame_qos(r, header, "FRAGMENT extension", &m.first, &m.drop));
  // A chunk has no length and takes the rest of the batch, so a FRAGMENT always ends the batch it
  // is in.
  m.chunk = copy(r.rest());
  return TransportMessage{std::move(m)};
}

Result<TransportMessage> read_transport_message(Reader& r) {
  const std::size_t start = r.offset();
  ZP_TRY(std::uint8_t header, r.u8("transport message"));
  // The low five bits hold the message id, and the top three bits are per-message flags.
  switch (header & 0x1f) {
    case kInit: return read_init(r, header);
    case kOpen: return read_open(r, header);
    case kClose: {
      Close m;
      m.session = (header & kFlagCloseSession) != 0;
      ZP_TRY(m.reason, r.u8("CLOSE reason"));
      // CLOSE and KEEP_ALIVE extensions are consumed but none are kept.
      ZP_CHECK(skip_extensions(r, (header & kFlagZ) != 0, "CLOSE extension"));
      return TransportMessage{m};
    }
    case kKeepAlive: {
      ZP_CHECK(skip_extensions(r, (header & kFlagZ) != 0, "KEEP_ALIVE extension"));
      return TransportMessage{KeepAlive{}};
    }
    case kFrame: return read_frame(r, header);
    case kFragment: return read_fragment(r, header);
    case kOam: {
      TransportOam m;
      ZP_TRY(m.id, r.zint_as<std::uint16_t>("OAM id"));
      ZP_TRY(m.qos, read_frame_qos(r, header, "OAM extension"));
      // The OAM body encoding sits in header bits 5 and 6, where the writer places body.kind.
      ZP_TRY(m.body, read_oam_body(r, static_cast<std::uint8_t>((header >> 5) & 0x03)));
      return TransportMessage{std::move(m)};
    }
    // JOIN is a recognised id but is rejected as Unsupported rather than UnknownMessage.
    case kJoin: return Error{ErrorKind::Unsupported, "JOIN", start};
    default: return Error{ErrorKind::UnknownMessage, "transport message", start};
  }
}

// hp is the position of the header byte that these extensions follow. It always returns ok, so
// header writers can chain it with ZP_CHECK.
Status write_frame_qos(Bytes& out, std::size_t hp, std::optional<QoS> qos, bool first, bool drop) {
  ExtWriter w(out);
  if (qos) w.z64(kExtFrameQoS, qos->raw);
  if (first) w.unit(kExtFirst);
  if (drop) w.unit(kExtDrop);
  finish_extensions(out, hp, w);
  return {};
}

// Bundles the FRAME header fields into one object, because encode_or_rollback takes a single
// message argument.
struct FrameHeader {
  bool reliable;
  std::uint64_t sn;
  std::optional<QoS> qos;
};

Status write_frame_header(Bytes& out, const FrameHeader& h) {
  const std::size_t hp = out.size();
  put_u8(out, static_cast<std::uint8_t>(kFrame | (h.reliable ? kFlagR : 0)));
  put_zint(out, h.sn);
  return write_frame_qos(out, hp, h.qos, false, false);
}

Status write_fragment_header(Bytes& out, const Fragment& h) {
  const std::size_t hp = out.size();
  put_u8(out, static_cast<std::uint8_t>(kFragment | (h.reliable ? kFlagR : 0) | (h.more ? kFlagMore : 0)));
  put_zint(out, h.sn);
  return write_frame_qos(out, hp, h.qos, h.first, h.drop);
}

// Each overload appends one message. An early error may leave partial bytes, which the rollback in
// encode removes.
struct Writer {
  Bytes& out;

  Status operator()(const Init& m) const {
    ZP_CHECK(check_zid(m.zid, "INIT zid"));
    // Refuses any whatami above 2, so nothing is written that read_init would reject.
    if (static_cast<std::uint8_t>(m.whatami) > 2) return Error{ErrorKind::EncodeLimit, "INIT whatami", 0};
    const std::size_t hp = out.size();
    put_u8(out, static_cast<std::uint8_t>(kInit | (m.ack ? kFlagA : 0) | (m.sizes ? kFlagS : 0)));
    put_u8(out, m.version);
    // Mirrors read_init: the zid length minus one goes in the high nibble and whatami in the low
    // two bits.
    put_u8(out, static_cast<std::uint8_t>(((m.zid.size - 1) << 4) | static_cast<std::uint8_t>(m.whatami)));
    put_raw(out, m.zid.wire());
    if (m.sizes) {
      put_u8(out, m.sizes->resolution);
      put_u16_le(out, m.sizes->batch_size);
    }
    if (m.ack) ZP_CHECK(put_zslice(out, m.cookie, kMaxU16, "INIT cookie"));
    ExtWriter w(out);
    if (m.qos) w.unit(kExtQoS);
    if (m.qos_link) w.z64(kExtQoSLink, *m.qos_link);
    if (m.shm) w.zbuf(kExtInitShm, *m.shm);
    if (m.auth) w.zbuf(kExtAuth, *m.auth);
    if (m.multilink) w.zbuf(kExtMultiLink, *m.multilink);
    if (m.lowlatency) w.unit(kExtLowLatency);
    if (m.compression) w.unit(kExtCompression);
    if (m.patch) w.z64(kExtPatch, *m.patch);
    finish_extensions(out, hp, w);
    return {};
  }
  Status operator()(const Open& m) const {
    const std::size_t hp = out.size();
    // Uses seconds whenever the lease is a whole number of seconds: 10000 ms is sent as 10 with T
    // set, 1500 ms as 1500 without, and 0 as 0 with T set.
    const bool seconds = m.lease_ms % 1000 == 0;
    put_u8(out, static_cast<std::uint8_t>(kOpen | (m.ack ? kFlagA : 0) | (seconds ? kFlagT : 0)));
    put_zint(out, seconds ? m.lease_ms / 1000 : m.lease_ms);
    put_zint(out, m.initial_sn);
    // The cookie goes only in a request, matching read_open.
    if (!m.ack) ZP_CHECK(put_zslice(out, m.cookie, kMaxU16, "OPEN cookie"));
    ExtWriter w(out);
    if (m.qos) w.unit(kExtQoS);
    if (m.shm) w.z64(kExtOpenShm, *m.shm);
    if (m.auth) w.zbuf(kExtAuth, *m.auth);
    if (m.multilink) {
      // An Ack's multilink is a bare marker; keep a buffer if one was received.
      if (m.ack && m.multilink->empty()) {
        w.unit(kExtMultiLinkAck);
      } else {
        w.zbuf(kExtMultiLink, *m.multilink);
      }
    }
    if (m.lowlatency) w.unit(kExtLowLatency);
    if (m.compression) w.unit(kExtCompression);
    finish_extensions(out, hp, w);
    return {};
  }
  // No extensions are written, so the Z flag stays clear and only the reason byte follows the
  // header.
  Status operator()(const Close& m) const {
    put_u8(out, static_cast<std::uint8_t>(kClose | (m.session ? kFlagCloseSession : 0)));
    put_u8(out, m.reason);
    return {};
  }
  Status operator()(const KeepAlive&) const {
    put_u8(out, kKeepAlive);
    return {};
  }
  // A FRAME has no body length, so the reader finds the end by peeking at each following header
  // byte.
  Status operator()(const Frame& m) const {
    ZP_CHECK(write_frame_header(out, FrameHeader{m.reliable, m.sn, m.qos}));
    for (const NetworkMessage& msg : m.messages) ZP_CHECK(write_network_message(out, msg));
    return {};
  }
  Status operator()(const Fragment& m) const {
    ZP_CHECK(write_fragment_header(out, m));
    // The chunk is written with no length because the reader takes the rest of the batch.
    put_raw(out, m.chunk);
    return {};
  }
  Status operator()(const TransportOam& m) const {
    const std::size_t hp = out.size();
    // Puts body.kind into bits 5 and 6, which read_transport_message passes to read_oam_body.
    put_u8(out, static_cast<std::uint8_t>(kOam | (static_cast<std::uint8_t>(m.body.kind) << 5)));
    put_zint(out, m.id);
    ZP_CHECK(write_frame_qos(out, hp, m.qos, false, false));
    write_oam_body(out, m.body);
    return {};
  }
};

Status write_transport_message(Bytes& out, const TransportMessage& msg) { return std::visit(Writer{out}, msg); }

}  // namespace

// Appends to `out`. On any error, including a failed allocation, `out` is truncated back to its
// earlier size.
Status encode(const TransportMessage& msg, Bytes& out) {
  return encode_or_rollback(out, msg, &write_transport_message);
}

// Writes only a FRAME header. Since a FRAME has no body length, whatever network messages are
// appended next become its body.
Status encode_frame_header(bool reliable, std::uint64_t sn, std::optional<QoS> qos, Bytes& out) {
  const FrameHeader header{reliable, sn, qos};
  return encode_or_rollback(out, header, &write_frame_header);
}

Status encode_fragment_header(const Fragment& header, Bytes& out) {
  return encode_or_rollback(out, header, &write_fragment_header);
}

// Appends each decoded message to `out`. On an error the messages decoded before it stay in `out`,
// and a failed allocation comes back as OutOfMemory.
Status decode_batch(ByteView batch, std::vector<TransportMessage>& out) {
  return decode_guarded([&]() -> Status {
    Reader r(batch);
    while (!r.empty()) {
      ZP_TRY(TransportMessage msg, read_transport_message(r));
      out.push_back(std::move(msg));
    }
    return {};
  });
}

}  // namespace zenoh::proto
