/*
 * Converts encodings, ids, bytes and sample bodies between their API and wire forms, and
 * implements two reply sinks. RemoteReplySink wraps each reply in a RESPONSE that carries the
 * querier's request id and sends it over a weakly held link. Its destructor sends RESPONSE_FINAL,
 * so the querier learns the source is done when the last shared owner releases the sink.
 * LocalReplySink builds Reply objects and delivers them to a GetState. It counts as one source of
 * that get from construction to destruction.
 */
#include "routing/reply_sinks.hpp"

#include "core/access.hpp"
#include "routing/face.hpp"

namespace zenoh::routing {

proto::Encoding to_wire(const Encoding& e) {
  proto::Encoding w;
  w.id = e.id();
  if (!e.schema().empty()) w.schema = e.schema();
  return w;
}

Encoding from_wire(const proto::Encoding& e) {
  // Wire ids wider than 16 bits are clamped, for example 70000 becomes 65535. A missing schema
  // becomes an empty string.
  return Encoding(static_cast<uint16_t>(e.id > 0xFFFF ? 0xFFFF : e.id), e.schema.value_or(std::string()));
}

Id to_id(const proto::ZenohId& zid) {
  std::array<uint8_t, 16> bytes{};
  // Copies at most 16 bytes and never more than zid.size. For example, a 4-byte id fills bytes 0
  // to 3 and leaves the rest zero.
  for (std::size_t i = 0; i < zid.size && i < bytes.size(); ++i) bytes[i] = zid.bytes[i];
  return Id(bytes);
}

proto::Bytes to_wire_bytes(const Bytes& b) {
  auto v = b.view();
  return proto::Bytes(v.begin(), v.end());
}

proto::PushBody to_wire_body(SampleKind kind, const Bytes& payload, const std::optional<Encoding>& encoding,
                             const std::optional<Bytes>& attachment) {
  // A delete carries only its attachment: payload and encoding are dropped. Every other kind
  // becomes a PUT.
  if (kind == Z_SAMPLE_KIND_DELETE) {
    proto::Del del;
    if (attachment) del.attachment = to_wire_bytes(*attachment);
    return del;
  }
  proto::Put put;
  if (encoding) put.encoding = to_wire(*encoding);
  if (attachment) put.attachment = to_wire_bytes(*attachment);
  put.payload = to_wire_bytes(payload);
  return put;
}

Sample sample_from_wire(KeyExpr key, proto::PushBody&& body) {
  auto take = [](std::optional<proto::Bytes>& a) -> std::optional<Bytes> {
    if (!a) return std::nullopt;
    return detail::Access::bytes_from_vector(std::move(*a));
  };
  // The wire payload and attachment are moved into the Sample, so body is left emptied.
  if (auto* put = std::get_if<proto::Put>(&body))
    return Sample(std::move(key), detail::Access::bytes_from_vector(std::move(put->payload)), Z_SAMPLE_KIND_PUT,
                  from_wire(put->encoding), take(put->attachment));
  auto& del = std::get<proto::Del>(body);
  return Sample(std::move(key), Bytes(), Z_SAMPLE_KIND_DELETE, Encoding(), take(del.attachment));
}

namespace {
// Replies travel with Data priority and blocking congestion control, as queries do.
const proto::QoS kReplyQoS = proto::QoS::make(proto::Priority::Data, true);
}  // namespace

// Sends the final under the same request id and QoS as the replies. The send result cannot be
// reported from a destructor and is ignored.
RemoteReplySink::~RemoteReplySink() {
  proto::ResponseFinal fin;
  fin.request_id = rid_;
  fin.ext.qos = kReplyQoS;
  send(fin);
}

// Returns false only when a live link reports a result other than Queued or Closed. A closed link
// counts as success, as a vanished one does.
bool RemoteReplySink::send(proto::NetworkMessage&& msg) {
  auto link = link_.lock();
  // A querier that went away is no caller error (the reference drops such replies quietly).
  if (!link) return true;
  const auto result = link->send(msg, true, transport::Link::SendMode::Block);
  return result == transport::Link::SendResult::Queued || result == transport::Link::SendResult::Closed;
}

bool RemoteReplySink::send_sample(const std::string& key, Bytes payload, SampleKind kind, const Encoding& encoding,
                                  std::optional<Bytes> attachment) {
  proto::Response resp;
  resp.request_id = rid_;
  resp.key = full_wire_key(key);
  resp.ext.qos = kReplyQoS;
  // Replies name this session's id with entity id 0 as responder.
  resp.responder = proto::EntityGlobalId{zid_, 0};
  proto::Reply reply;
  reply.body = to_wire_body(kind, payload, encoding, attachment);
  resp.body = std::move(reply);
  return send(std::move(resp));
}

// A response to a forwarded copy arrives under the id the router chose for that copy. It is
// renumbered here to the id the querier used.
bool RemoteReplySink::forward(proto::Response&& resp) {
  resp.request_id = rid_;
  return send(std::move(resp));
}

bool RemoteReplySink::send_error(Bytes payload, const Encoding& encoding) {
  proto::Response resp;
  resp.request_id = rid_;
  resp.ext.qos = kReplyQoS;
  resp.responder = proto::EntityGlobalId{zid_, 0};
  proto::Err err;
  err.encoding = to_wire(encoding);
  err.payload = to_wire_bytes(payload);
  resp.body = std::move(err);
  return send(std::move(resp));
}

// add_source here is balanced by finish_source in the destructor, so the get stays open while this
// sink exists.
LocalReplySink::LocalReplySink(std::shared_ptr<detail::GetState> get, const proto::ZenohId& zid)
    : get_(std::move(get)), replier_(to_id(zid)) {
  get_->add_source();
}

bool LocalReplySink::send_sample(const std::string& key, Bytes payload, SampleKind kind, const Encoding& encoding,
                                 std::optional<Bytes> attachment) {
  ZResult err = Z_OK;
  // An invalid key refuses the reply and delivers nothing.
  KeyExpr ke(key, false, &err);
  if (err != Z_OK) return false;
  Reply reply(Sample(std::move(ke), std::move(payload), kind, encoding, std::move(attachment)), replier_);
  get_->deliver(reply);
  return true;
}

bool LocalReplySink::send_error(Bytes payload, const Encoding& encoding) {
  Reply reply(ReplyError(std::move(payload), encoding), replier_);
  get_->deliver(reply);
  return true;
}

}  // namespace zenoh::routing
