/*
 * Runs the two-round INIT/OPEN exchange on a connected socket, either as acceptor or as initiator.
 * read_message pulls one transport message at a time out of the BatchReader, reading more from the
 * socket until a shared deadline passes. The acceptor checks INIT SYN, agrees sizes, answers with
 * an INIT ACK carrying a random 16-byte cookie, and then requires that cookie back in OPEN SYN.
 * The initiator proposes its own sizes and checks that the ACK did not raise them. Each side fills
 * LinkParams, picks a random transmit SN within the agreed SN width, and narrows the reader to the
 * agreed batch size on success.
 */
#include "transport/handshake.hpp"

#include <algorithm>
#include <random>
#include <vector>

#include "protocol/codec.hpp"

namespace zenoh::transport {
namespace {

using Clock = std::chrono::steady_clock;

// Our proposal: 32-bit frame SNs and request ids.
constexpr std::uint8_t kOwnResolution = proto::SizeParams::kDefaultResolution;
// Patch 1: fragment First/Drop markers, which we send and understand.
constexpr std::uint64_t kOwnPatch = 1;

// The generator is seeded once per thread and then reused for cookies and initial SNs.
std::uint64_t random_u64() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  return rng();
}

// Reads until one whole transport message is available.
bool read_message(const Socket& socket, proto::BatchReader& reader, Clock::time_point deadline,
                  proto::TransportMessage& out, std::string& error) {
  // Messages already buffered are decoded before any read, so bytes that arrived with an earlier
  // read are not waited for again.
  for (;;) {
    auto next = reader.next();
    if (!next.ok()) {
      error = next.error().message();
      return false;
    }
    if (*next) {
      std::vector<proto::TransportMessage> msgs;
      const auto st = proto::decode_batch(**next, msgs);
      if (!st.ok()) {
        error = st.error().message();
        return false;
      }
      // A batch holding no messages is not an error; reading continues.
      if (msgs.empty()) continue;
      // A handshake batch carries exactly one message.
      out = std::move(msgs.front());
      return true;
    }
    // The remaining time is computed on every pass, so the deadline bounds the whole wait and not
    // each read on its own.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      error = "handshake timed out";
      return false;
    }
    // Every prepare is matched by a commit; commit(0) hands back the space when the read yields
    // nothing.
    auto buf = reader.prepare(65536);
    bool timed_out = false;
    const long n = socket.read_some(buf, left, &timed_out);
    if (n <= 0) {
      reader.commit(0);
      error = timed_out ? "handshake timed out" : "connection closed during handshake";
      return false;
    }
    reader.commit(static_cast<std::size_t>(n));
  }
}

// The byte packs two 2-bit fields: bits 0-1 for frame SN and bits 2-3 for request id. Each field
// takes the smaller side. For example, a=0b1011 (rid 2, sn 3) and b=0b0110 (rid 1, sn 2) give sn 2
// and rid 1, which is 0b0110.
std::uint8_t min_resolution(std::uint8_t a, std::uint8_t b) {
  const std::uint8_t sn = std::min<std::uint8_t>(a & 0x03, b & 0x03);
  const std::uint8_t rid = std::min<std::uint8_t>((a >> 2) & 0x03, (b >> 2) & 0x03);
  return static_cast<std::uint8_t>(sn | (rid << 2));
}

// The result is masked to `bits` so it fits the SN width; with 32 bits only the low 32 random bits
// stay. A shift by 64 would be undefined, so that width keeps the whole value.
std::uint64_t initial_sn(unsigned bits) {
  const std::uint64_t v = random_u64();
  return bits >= 64 ? v : v & ((std::uint64_t{1} << bits) - 1);
}

void fail_with_close(const Socket& socket, std::uint8_t reason) {
  proto::Close close;
  close.reason = reason;
  close.session = true;
  send_transport_message(socket, close);
}

}  // namespace

// begin_batch and finish_batch frame the encoded message as one batch. finish_batch must find that
// it fits `batch_size`; otherwise nothing is written and false is returned.
bool send_transport_message(const Socket& socket, const proto::TransportMessage& msg, std::size_t batch_size) {
  proto::Bytes out;
  const auto start = proto::begin_batch(out);
  if (!proto::encode(msg, out).ok()) return false;
  if (!proto::finish_batch(out, start, batch_size).ok()) return false;
  return socket.write_all(out);
}

bool accept_handshake(const Socket& socket, proto::BatchReader& reader, const LocalIdentity& self, LinkParams& out,
                      std::string& error, const std::function<bool()>& admit) {
  const auto start = Clock::now();
  const auto deadline = start + self.timeout;
  proto::TransportMessage msg;
  // The first message must arrive within the earlier of init_timeout and the overall timeout. The
  // rewrite below depends on read_message's exact timeout text.
  if (!read_message(socket, reader, std::min(deadline, start + self.init_timeout), msg, error)) {
    if (error == "handshake timed out") error = "no INIT within " + std::to_string(self.init_timeout.count()) + " ms";
    return false;
  }
  auto* syn = std::get_if<proto::Init>(&msg);
  if (syn == nullptr || syn->ack) {
    error = "expected INIT SYN";
    fail_with_close(socket, proto::Close::kInvalid);
    return false;
  }
  if (syn->version != proto::kProtocolVersion) {
    error = "unsupported protocol version " + std::to_string(syn->version);
    fail_with_close(socket, proto::Close::kInvalid);
    return false;
  }
  if (!syn->zid.valid()) {
    error = "invalid zenoh id in INIT";
    fail_with_close(socket, proto::Close::kInvalid);
    return false;
  }
  // admit is asked only after the INIT has passed every check, so a malformed INIT is refused
  // before admit is ever asked.
  if (admit && !admit()) {
    error = "refused: session limit reached";
    fail_with_close(socket, proto::Close::kMaxTransports);
    return false;
  }
  // `msg` is reused for OPEN below: keep what we need from INIT now.
  const proto::ZenohId remote_zid = syn->zid;
  const proto::WhatAmI remote_whatami = syn->whatami;
  const auto theirs = syn->effective_sizes();
  if (theirs.batch_size < kMinBatchSize) {
    error = "INIT SYN batch size " + std::to_string(theirs.batch_size) + " is below the minimum of " +
            std::to_string(kMinBatchSize);
    fail_with_close(socket, proto::Close::kInvalid);
    return false;
  }
  proto::SizeParams agreed;
  // Each resolution field and the batch size take the smaller of the peer's offer and ours.
  agreed.resolution = min_resolution(theirs.resolution, kOwnResolution);
  agreed.batch_size = std::min(theirs.batch_size, self.batch_size);

  proto::Init ack;
  ack.ack = true;
  ack.whatami = self.whatami;
  ack.zid = self.zid;
  ack.sizes = agreed;
  // Two random 64-bit words fill the 16 bytes, low byte first. OPEN SYN must echo them exactly.
  ack.cookie.resize(16);
  for (std::size_t i = 0; i < ack.cookie.size(); i += 8) {
    const auto r = random_u64();
    for (std::size_t j = 0; j < 8; ++j) ack.cookie[i + j] = static_cast<std::uint8_t>(r >> (8 * j));
  }
  if (!send_transport_message(socket, ack, agreed.batch_size)) {
    error = "connection lost sending INIT ACK";
    return false;
  }

  // This read has only what is left of the overall timeout counted from `start`.
  if (!read_message(socket, reader, deadline, msg, error)) return false;
  auto* open = std::get_if<proto::Open>(&msg);
  if (open == nullptr || open->ack) {
    error = "expected OPEN SYN";
    fail_with_close(socket, proto::Close::kInvalid);
    return false;
  }
  if (open->cookie != ack.cookie) {
    error = "OPEN SYN carries a wrong cookie";
    fail_with_close(socket, proto::Close::kInvalid);
    return false;
  }
  out.remote_zid = remote_zid;
  out.remote_whatami = remote_whatami;
  out.batch_size = agreed.batch_size;
  out.sn_bits = agreed.frame_sn_bits();
  // The peer's SN must fit the agreed width. For example, with 32 bits it must be below 2^32.
  if (out.sn_bits < 64 && open->initial_sn >= (std::uint64_t{1} << out.sn_bits)) {
    error = "OPEN SYN initial SN out of range";
    fail_with_close(socket, proto::Close::kInvalid);
    return false;
  }
  out.remote_lease_ms = open->lease_ms;
  out.rx_initial_sn = open->initial_sn;
  out.tx_initial_sn = initial_sn(out.sn_bits);

  proto::Open open_ack;
  open_ack.ack = true;
  open_ack.lease_ms = self.lease_ms;
  open_ack.initial_sn = out.tx_initial_sn;
  if (!send_transport_message(socket, open_ack, out.batch_size)) {
    error = "connection lost sending OPEN ACK";
    return false;
  }
  // The reader keeps any bytes already buffered; only batches after the handshake are held to the
  // agreed size.
  reader.set_max_batch(out.batch_size);
  return true;
}

bool initiate_handshake(const Socket& socket, proto::BatchReader& reader, const LocalIdentity& self, LinkParams& out,
                        std::string& error) {
  // One deadline covers both round trips.
  const auto deadline = Clock::now() + self.timeout;
  proto::Init syn;
  syn.whatami = self.whatami;
  syn.zid = self.zid;
  syn.sizes = proto::SizeParams{kOwnResolution, self.batch_size};
  // Both reference implementations announce patch 1, and a zenoh-pico listener
  // answers a SYN without it with a malformed ACK.
  syn.patch = kOwnPatch;
  // Nothing is agreed yet, so the SYN only has to fit our own proposed batch size.
  if (!send_transport_message(socket, syn, self.batch_size)) {
    error = "connection lost sending INIT SYN";
    return false;
  }
  proto::TransportMessage msg;
  if (!read_message(socket, reader, deadline, msg, error)) return false;
  // A CLOSE instead of an ACK is a refusal, such as the acceptor's MAX_TRANSPORTS. It is reported
  // with its reason, and no CLOSE is sent back.
  if (auto* close = std::get_if<proto::Close>(&msg)) {
    error = "peer refused the session (CLOSE reason " + std::to_string(close->reason) + ")";
    return false;
  }
  auto* ack = std::get_if<proto::Init>(&msg);
  if (ack == nullptr || !ack->ack) {
    error = "expected INIT ACK";
    fail_with_close(socket, proto::Close::kInvalid);
    return false;
  }
  const auto agreed = ack->effective_sizes();
  // The ACK may lower the SN or request-id field but not raise either above what we proposed,
  // checked field by field.
  if ((agreed.resolution & 0x03) > (kOwnResolution & 0x03) ||
      ((agreed.resolution >> 2) & 0x03) > ((kOwnResolution >> 2) & 0x03) || !ack->zid.valid()) {
    error = "INIT ACK with invalid parameters";
    fail_with_close(socket, proto::Close::kInvalid);
    return false;
  }
  if (agreed.batch_size < kMinBatchSize) {
    error = "INIT ACK batch size " + std::to_string(agreed.batch_size) + " is below the minimum of " +
            std::to_string(kMinBatchSize);
    fail_with_close(socket, proto::Close::kInvalid);
    return false;
  }
  out.remote_zid = ack->zid;
  out.remote_whatami = ack->whatami;
  // An ACK without a patch counts as patch 0. The agreed level is the lower of the two sides.
  out.patch = std::min(ack->patch.value_or(0), kOwnPatch);
  // This is clamped again to our own size in case the ACK offers more than we proposed.
  out.batch_size = std::min(agreed.batch_size, self.batch_size);
  out.sn_bits = agreed.frame_sn_bits();
  out.tx_initial_sn = initial_sn(out.sn_bits);

  proto::Open open;
  open.lease_ms = self.lease_ms;
  open.initial_sn = out.tx_initial_sn;
  // The acceptor's cookie goes back unchanged so it can match it against what it sent.
  open.cookie = ack->cookie;
  if (!send_transport_message(socket, open, out.batch_size)) {
    error = "connection lost sending OPEN SYN";
    return false;
  }
  if (!read_message(socket, reader, deadline, msg, error)) return false;
  auto* open_ack = std::get_if<proto::Open>(&msg);
  if (open_ack == nullptr || !open_ack->ack) {
    // The message tells a CLOSE from any other unexpected reply; on this path no CLOSE is sent to
    // the peer.
    error = std::holds_alternative<proto::Close>(msg) ? "peer closed the session during OPEN" : "expected OPEN ACK";
    return false;
  }
  if (out.sn_bits < 64 && open_ack->initial_sn >= (std::uint64_t{1} << out.sn_bits)) {
    error = "OPEN ACK initial SN out of range";
    fail_with_close(socket, proto::Close::kInvalid);
    return false;
  }
  out.remote_lease_ms = open_ack->lease_ms;
  out.rx_initial_sn = open_ack->initial_sn;
  reader.set_max_batch(out.batch_size);
  return true;
}

}  // namespace zenoh::transport
