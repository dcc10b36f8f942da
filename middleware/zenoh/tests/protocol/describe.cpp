/*
 * Renders decoded protocol messages as readable text and converts bytes to and from lowercase hex
 * for the protocol tests. Each description starts with a message's first byte, obtained by
 * encoding the message again. Nested parts get their own header byte in angle brackets by the same
 * method, so any encoding failure throws std::runtime_error. Small helpers format keys, encodings,
 * payloads, timestamps and the network extensions. These are combined per message kind by
 * std::visit visitors. A transport message becomes a list of lines, and a frame adds one line for
 * each network message it carries.
 */
#include "describe.hpp"

#include <cstdio>
#include <stdexcept>

#include "protocol/codec.hpp"
#include "qz_test_support/hex.hpp"

namespace zenoh::proto::test {
namespace {

// The format must take a single unsigned long long. Output longer than 63 characters is cut off by
// snprintf.
std::string fmt(const char* format, unsigned long long v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Formats one byte of an encoding as a two-digit hex tag in angle brackets. `at` throws if the
// position is past the end.
std::string header_tag(const Bytes& encoded, std::size_t at = 0) { return fmt("<0x%02llx>", encoded.at(at)); }

// Encodes the message again only to read its header byte, shown in square brackets as the head of
// the description.
std::string first_byte(const TransportMessage& m) {
  Bytes b;
  if (!encode(m, b).ok()) throw std::runtime_error("re-encode failed");
  return fmt("[0x%02llx]", b.at(0));
}

std::string first_byte(const NetworkMessage& m) {
  Bytes b;
  if (!encode(m, b).ok()) throw std::runtime_error("re-encode failed");
  return fmt("[0x%02llx]", b.at(0));
}

const char* whatami(WhatAmI w) {
  switch (w) {
    case WhatAmI::Router: return "router";
    case WhatAmI::Peer: return "peer";
    case WhatAmI::Client: return "client";
  }
  return "?";
}

// Only the identity's own text form is used here.
std::string zid_text(const ZenohId& id) { return id.to_string(); }

std::string encoding_text(const Encoding& e) {
  const char* name = "?";
  switch (e.id) {
    case Encoding::kZenohBytes: name = "zenoh/bytes"; break;
    case Encoding::kTextPlain: name = "text/plain"; break;
    case Encoding::kApplicationProtobuf: name = "application/protobuf"; break;
    default: break;
  }
  // Known identifiers get a name in quotes and unknown ones show '?'. The schema is added only
  // when present, as in "Encoding(id=1 'text/plain' schema='x')".
  std::string s = "Encoding(id=" + std::to_string(e.id) + " '" + name + "'";
  if (e.schema) s += " schema='" + *e.schema + "'";
  return s + ")";
}

std::string key_text(const WireExpr& k) {
  return "WireExpr(scope=" + std::to_string(k.scope) + ", suffix='" + k.suffix +
         "', mapping=" + (k.mapping == Mapping::Sender ? "sender" : "receiver") + ")";
}

std::string payload_text(const char* label, const Bytes& b) {
  // Prints the label, the length in brackets and the bytes in hex, for example "payload[2]=0801".
  return std::string(label) + "[" + std::to_string(b.size()) + "]=" + hex(b);
}

const char* priority_name(Priority p) {
  static const char* const kNames[] = {"Control",  "RealTime", "InteractiveHigh", "InteractiveLow",
                                       "DataHigh", "Data",     "DataLow",         "Background"};
  // The enum value indexes the eight names directly.
  return kNames[static_cast<unsigned>(p)];
}

void add_net_ext(std::vector<std::string>& parts, const NetworkExtensions& ext) {
  if (ext.qos) {
    // The QoS part decodes priority, congestion control and express from the accessors, then
    // appends the raw byte so both forms can be compared.
    parts.push_back(std::string("QoS(prio=") + priority_name(ext.qos->priority()) +
                    ",cc=" + (ext.qos->congestion_block() ? "Block" : "Drop") + (ext.qos->express() ? ",express" : "") +
                    ") raw=" + fmt("0x%02llx", ext.qos->raw));
  }
  if (ext.timestamp) parts.push_back("Timestamp(ntp64=" + fmt("0x%llx", ext.timestamp->ntp64) + ")");
  if (ext.node_id) parts.push_back("NodeId=" + std::to_string(*ext.node_id));
}

// Appends each part after a single space, with no separator before a body.
std::string join_parts(const std::string& head, const std::vector<std::string>& parts) {
  std::string s = head;
  for (const auto& p : parts) s += " " + p;
  return s;
}

// "<head> <ext> <ext> | <body>": with no extension the separator shows as two spaces.
std::string with_body(const std::string& head, const std::vector<std::string>& parts, const std::string& body) {
  // Parts are joined by single spaces between the trailing space of the head and " | ", so {"a",
  // "b"} gives "head a b | body".
  std::string s = head + " ";
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? " " : "") + parts[i];
  return s + " | " + body;
}

std::string timestamp_text(const Timestamp& ts) {
  // The upper 32 bits are whole seconds and the lower 32 bits a fraction of 2^32. For example,
  // 0x0000000180000000 gives 1 + 0.5 = 1.500000 seconds.
  const double seconds =
      static_cast<double>(ts.ntp64 >> 32) + static_cast<double>(ts.ntp64 & 0xffffffffu) / 4294967296.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", seconds);
  return "ts=Timestamp(ntp64=" + fmt("0x%llx", ts.ntp64) + " ~" + buf + "s since 1970, id=" + zid_text(ts.id) + ")";
}

std::string push_body_text(const PushBody& body) {
  // The body is encoded only to get its header byte for the tag.
  Bytes b;
  if (!encode(body, b).ok()) throw std::runtime_error("re-encode failed");
  if (const auto* put = std::get_if<Put>(&body)) {
    std::string s = "PUT" + header_tag(b);
    if (put->timestamp) s += " " + timestamp_text(*put->timestamp);
    // The encoding is printed only when it is not the default, and the attachment only when
    // present. The payload is always printed last.
    if (!put->encoding.is_default()) s += " " + encoding_text(put->encoding);
    if (put->attachment) s += " " + payload_text("Attachment", *put->attachment);
    return s + " " + payload_text("payload", put->payload);
  }
  const Del& del = std::get<Del>(body);
  std::string s = "DEL" + header_tag(b);
  if (del.timestamp) s += " " + timestamp_text(*del.timestamp);
  if (del.attachment) s += " " + payload_text("Attachment", *del.attachment);
  return s;
}

std::string consolidation_text(std::uint64_t c) {
  static const char* const kNames[] = {"Auto", "None", "Monotonic", "Latest"};
  // Values from 0 to 3 are named from the table, and any larger value shows '?'.
  return "consolidation=" + std::to_string(c) + "(" + (c < 4 ? kNames[c] : "?") + " in Rust numbering)";
}

std::string query_text(const Query& q) {
  Bytes b;
  if (!encode(q, b).ok()) throw std::runtime_error("re-encode failed");
  std::string s = "QUERY" + header_tag(b);
  if (q.consolidation) s += " " + consolidation_text(*q.consolidation);
  if (q.parameters) s += " parameters='" + *q.parameters + "'";
  // Each optional part of the query is shown only when set, in the order consolidation,
  // parameters, body, attachment.
  if (q.body)
    s += " QueryBody(" + encoding_text(q.body->encoding) + ", " + payload_text("payload", q.body->payload) + ")";
  if (q.attachment) s += " " + payload_text("Attachment", *q.attachment);
  return s;
}

std::string response_body_text(const ResponseBody& body) {
  Bytes b;
  if (!encode(body, b).ok()) throw std::runtime_error("re-encode failed");
  if (const auto* reply = std::get_if<Reply>(&body)) {
    std::string s = "REPLY" + header_tag(b);
    if (reply->consolidation) s += " " + consolidation_text(*reply->consolidation);
    // A reply shows its own tag, then the wrapped PUT or DEL as rendered by push_body_text.
    return s + " body: " + push_body_text(reply->body);
  }
  const Err& err = std::get<Err>(body);
  std::string s = "ERR" + header_tag(b);
  if (!err.encoding.is_default()) s += " " + encoding_text(err.encoding);
  return s + " " + payload_text("payload", err.payload);
}

std::string declaration_text(const Declaration& decl) {
  Bytes b;
  // The declaration is wrapped in a Declare with no interest id and default extensions so it can
  // be encoded. Its own header is then the second byte.
  if (!encode(NetworkMessage{Declare{std::nullopt, {}, decl}}, b).ok()) throw std::runtime_error("re-encode failed");
  const std::string tag = header_tag(b, 1);  // byte 0 is the DECLARE header
  // The visitor keeps a reference to the tag string, which outlives it because std::visit runs
  // before declaration_text returns.
  struct Visitor {
    const std::string& tag;
    std::string entity(const char* name, std::uint32_t id, const WireExpr& key) const {
      return name + tag + " id=" + std::to_string(id) + " " + key_text(key);
    }
    std::string undeclare(const char* name, std::uint32_t id) const { return name + tag + " id=" + std::to_string(id); }
    std::string operator()(const DeclareKeyExpr& d) const { return entity("D_KEYEXPR", d.id, d.key); }
    std::string operator()(const UndeclareKeyExpr& d) const { return undeclare("U_KEYEXPR", d.id); }
    std::string operator()(const DeclareSubscriber& d) const { return entity("D_SUBSCRIBER", d.id, d.key); }
    std::string operator()(const UndeclareSubscriber& d) const { return undeclare("U_SUBSCRIBER", d.id); }
    std::string operator()(const DeclareQueryable& d) const {
      std::string s = entity("D_QUERYABLE", d.id, d.key);
      if (d.info)
        s += std::string(" QueryableInfo(complete=") + (d.info->complete ? "True" : "False") +
             ", distance=" + std::to_string(d.info->distance) + ")";
      return s;
    }
    std::string operator()(const UndeclareQueryable& d) const { return undeclare("U_QUERYABLE", d.id); }
    std::string operator()(const DeclareToken& d) const { return entity("D_TOKEN", d.id, d.key); }
    std::string operator()(const UndeclareToken& d) const { return undeclare("U_TOKEN", d.id); }
    // The final marker has no id or key, so only the name and tag are shown.
    std::string operator()(const DeclareFinal&) const { return "D_FINAL" + tag; }
  };
  return std::visit(Visitor{tag}, decl);
}

std::string interest_text(const Interest& m) {
  static const char* const kModes[] = {"Final", "Current", "Future", "CurrentFuture"};
  std::string s = std::string("INTEREST id=") + std::to_string(m.id) + " mode=" + kModes[static_cast<int>(m.mode)];
  // A Final interest carries no options or restriction, so nothing more is printed.
  if (m.mode == InterestMode::Final) return s;
  struct Opt {
    bool on;
    const char* label;
    unsigned bit;
  };
  const bool restricted = m.restriction.has_value();
  // Each option maps to one bit of the printed raw byte. The named and sender-mapping bits are set
  // only when a restriction exists.
  const Opt opts[] = {{m.options.keyexprs, "K:keyexprs", 0x01},
                      {m.options.subscribers, "S:subscribers", 0x02},
                      {m.options.queryables, "Q:queryables", 0x04},
                      {m.options.tokens, "T:tokens", 0x08},
                      {restricted, "R:restricted", 0x10},
                      {restricted && m.restriction->has_suffix(), "N:named", 0x20},
                      {restricted && m.restriction->mapping == Mapping::Sender, "M:sender-mapping", 0x40},
                      {m.options.aggregate, "A:aggregate", 0x80}};
  unsigned raw = 0;
  std::string labels;
  // Builds the byte and the label list together, so they always agree. For example, keyexprs plus
  // a restriction with a suffix gives 0x31[K:keyexprs,R:restricted,N:named].
  for (const Opt& o : opts) {
    if (!o.on) continue;
    raw |= o.bit;
    if (!labels.empty()) labels += ",";
    labels += o.label;
  }
  s += " options=" + fmt("0x%02llx", raw) + "[" + labels + "]";
  if (m.restriction) s += " " + key_text(*m.restriction);
  return s;
}

}  // namespace

std::string hex(ByteView bytes) {
  // Always lowercase and unspaced, so expected strings in tests compare as plain text.
  return qz_test_support::to_hex({reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                 {.upper_case = false, .spaced = false});
}

// Inverse of hex: text goes through the support library's decoder and the resulting characters are
// copied into Bytes.
Bytes unhex(const std::string& text) {
  const std::string bytes = qz_test_support::from_hex(text);
  return Bytes(bytes.begin(), bytes.end());
}

std::string describe(const NetworkMessage& msg) {
  // Every line starts with the re-encoded header byte, shared by all the visitor cases below.
  const std::string head = first_byte(msg);
  struct Visitor {
    const std::string& head;
    std::string operator()(const Push& m) const {
      std::vector<std::string> parts;
      add_net_ext(parts, m.ext);
      return with_body(head + " PUSH " + key_text(m.key), parts, push_body_text(m.body));
    }
    std::string operator()(const Request& m) const {
      // Indexes the three names with the target's enum value.
      static const char* const kTargets[] = {"BestMatching", "All", "AllComplete"};
      std::vector<std::string> parts;
      add_net_ext(parts, m.ext);
      if (m.target) parts.push_back(std::string("Target=") + kTargets[static_cast<int>(*m.target)]);
      if (m.budget) parts.push_back("Budget=" + std::to_string(*m.budget));
      if (m.timeout_ms) parts.push_back("Timeout=" + std::to_string(*m.timeout_ms) + "ms");
      return with_body(head + " REQUEST rid=" + std::to_string(m.id) + " " + key_text(m.key), parts,
                       query_text(m.body));
    }
    std::string operator()(const Response& m) const {
      std::vector<std::string> parts;
      add_net_ext(parts, m.ext);
      if (m.responder)
        parts.push_back("ResponderId=EntityGlobalId(zid=" + zid_text(m.responder->zid) +
                        ", eid=" + std::to_string(m.responder->eid) + ")");
      return with_body(head + " RESPONSE rid=" + std::to_string(m.request_id) + " " + key_text(m.key), parts,
                       response_body_text(m.body));
    }
    std::string operator()(const ResponseFinal& m) const {
      std::vector<std::string> parts;
      add_net_ext(parts, m.ext);
      return join_parts(head + " RESPONSE_FINAL rid=" + std::to_string(m.request_id), parts);
    }
    std::string operator()(const Declare& m) const {
      std::vector<std::string> parts;
      add_net_ext(parts, m.ext);
      // A Declare without an interest id prints "none".
      const std::string id = m.interest_id ? std::to_string(*m.interest_id) : "none";
      return with_body(head + " DECLARE interest_id=" + id, parts, declaration_text(m.body));
    }
    std::string operator()(const Interest& m) const {
      std::vector<std::string> parts;
      add_net_ext(parts, m.ext);
      return join_parts(head + " " + interest_text(m), parts);
    }
    std::string operator()(const NetworkOam& m) const { return head + " OAM id=" + std::to_string(m.id); }
  };
  return std::visit(Visitor{head}, msg);
}

std::vector<std::string> describe(const TransportMessage& msg) {
  const std::string head = first_byte(msg);
  std::vector<std::string> lines;
  if (const auto* init = std::get_if<Init>(&msg)) {
    std::string s = head + " INIT " + (init->ack ? "ACK" : "SYN") + " version=" + fmt("0x%02llx", init->version) +
                    " whatami=" + whatami(init->whatami) + " zid=" + zid_text(init->zid) + " (wire " +
                    hex(init->zid.wire()) + ", " + std::to_string(init->zid.size) + "B)";
    if (init->sizes) {
      const SizeParams& p = *init->sizes;
      s += " resolution=" + fmt("0x%02llx", p.resolution) + "(fsn=" + std::to_string(p.frame_sn_bits()) +
           "b, rid=" + std::to_string(p.request_id_bits()) + "b) batch_size=" + std::to_string(p.batch_size);
    } else {
      // Without sizes, the line states the values the description assumes, so a reader need not
      // know the defaults.
      s += " (no S flag: resolution fsn=32b rid=32b, batch_size=65535 assumed)";
    }
    // The cookie appears only on an INIT ACK and, below, only on an OPEN SYN.
    if (init->ack) s += " cookie[" + std::to_string(init->cookie.size()) + "]=" + hex(init->cookie);
    std::vector<std::string> exts;
    if (init->qos) exts.emplace_back("QoS");
    if (init->patch) exts.push_back("Patch=" + std::to_string(*init->patch));
    if (!exts.empty()) {
      s += " exts: ";
      for (std::size_t i = 0; i < exts.size(); ++i) s += (i ? ", " : "") + exts[i];
    }
    lines.push_back(s);
  } else if (const auto* open = std::get_if<Open>(&msg)) {
    std::string s = head + " OPEN " + (open->ack ? "ACK" : "SYN") + " lease=" +
                    (open->lease_ms % 1000 == 0 ? std::to_string(open->lease_ms / 1000) + "s"
                                                : std::to_string(open->lease_ms) + "ms") +
                    " initial_sn=" + std::to_string(open->initial_sn);
    if (!open->ack) s += " cookie[" + std::to_string(open->cookie.size()) + "]=" + hex(open->cookie);
    lines.push_back(s);
  } else if (const auto* close = std::get_if<Close>(&msg)) {
    static const char* const kReasons[] = {"GENERIC",        "UNSUPPORTED", "INVALID",
                                           "MAX_TRANSPORTS", "MAX_LINKS",   "EXPIRED"};
    lines.push_back(head + " CLOSE " + (close->session ? "session" : "link") + " reason=" +
                    std::to_string(close->reason) + "(" + (close->reason < 6 ? kReasons[close->reason] : "?") + ")");
  } else if (std::holds_alternative<KeepAlive>(msg)) {
    lines.push_back(head + " KEEP_ALIVE");
  } else if (const auto* frame = std::get_if<Frame>(&msg)) {
    lines.push_back(head + " FRAME " + (frame->reliable ? "reliable" : "best-effort") +
                    " sn=" + std::to_string(frame->sn));
    // A frame gives its own line, then one line for each contained network message, in order.
    for (const NetworkMessage& m : frame->messages) lines.push_back(describe(m));
  } else if (const auto* frag = std::get_if<Fragment>(&msg)) {
    lines.push_back(head + " FRAGMENT sn=" + std::to_string(frag->sn) + " chunk[" + std::to_string(frag->chunk.size()) +
                    "]");
  } else {
    // Every other transport message kind is shown only as OAM.
    lines.push_back(head + " OAM");
  }
  return lines;
}

}  // namespace zenoh::proto::test
