#pragma once
// A hand-driven remote session over a plain socket, speaking the wire protocol
// message by message, to see exactly what the layer sends and how it reacts
// to well-formed and broken input.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/codec.hpp"
#include "protocol/messages.hpp"
#include "protocol/stream.hpp"
#include "qz_test_support/hex.hpp"
#include "transport/tcp_socket.hpp"

namespace qz_test {

namespace proto = zenoh::proto;

class RawPeer {
 public:
  /// Connects to 127.0.0.1:port (no handshake yet).
  explicit RawPeer(int port) {
    zenoh::detail::Endpoint ep;
    ep.host = "127.0.0.1";
    ep.port = static_cast<std::uint16_t>(port);
    std::string error;
    socket_ = zenoh::transport::connect_tcp(ep, std::chrono::seconds(2), error);
  }
  bool connected() const { return socket_.valid(); }
  int fd() const { return socket_.fd(); }

  /// Writes raw bytes: a batch with its length prefix, or deliberate garbage.
  bool send_raw(const std::vector<std::uint8_t>& bytes) { return socket_.write_all(bytes); }

  bool send(const proto::TransportMessage& msg) {
    proto::Bytes out;
    const auto start = proto::begin_batch(out);
    if (!proto::encode(msg, out).ok() || !proto::finish_batch(out, start).ok()) return false;
    return send_raw(out);
  }

  /// One reliable FRAME with the given network messages.
  bool send_frame(const std::vector<proto::NetworkMessage>& msgs) {
    proto::Frame f;
    f.reliable = true;
    f.sn = next_sn_++;
    f.messages = msgs;
    return send(f);
  }

  /// One reliable FRAME around network messages given as wire bytes (the SN stays in step).
  bool send_frame_bytes(const std::vector<std::uint8_t>& network) {
    std::vector<std::uint8_t> body{0x25};  // FRAME, reliable
    for (std::uint64_t sn = next_sn_++;; sn >>= 7) {
      if (sn < 0x80) {
        body.push_back(static_cast<std::uint8_t>(sn));
        break;
      }
      body.push_back(static_cast<std::uint8_t>((sn & 0x7f) | 0x80));
    }
    body.insert(body.end(), network.begin(), network.end());
    std::vector<std::uint8_t> batch{static_cast<std::uint8_t>(body.size() & 0xff),
                                    static_cast<std::uint8_t>(body.size() >> 8)};
    batch.insert(batch.end(), body.begin(), body.end());
    return send_raw(batch);
  }

  /// Next transport message, or nullopt on timeout / close (closed() tells).
  std::optional<proto::TransportMessage> receive(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (!pending_.empty()) {
        auto m = std::move(pending_.front());
        pending_.erase(pending_.begin());
        return m;
      }
      auto next = reader_.next();
      if (!next.ok()) return std::nullopt;
      if (*next) {
        std::vector<proto::TransportMessage> msgs;
        if (!proto::decode_batch(**next, msgs).ok()) return std::nullopt;
        for (auto& m : msgs) pending_.push_back(std::move(m));
        continue;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      auto buf = reader_.prepare(65536);
      bool timed_out = false;
      const long n = socket_.read_some(buf, left, &timed_out);
      if (n <= 0) {
        reader_.commit(0);
        if (!timed_out) closed_ = true;
        return std::nullopt;
      }
      reader_.commit(static_cast<std::size_t>(n));
    }
  }

  /// Next network message carried in a FRAME, skipping keep-alives.
  std::optional<proto::NetworkMessage> receive_network(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (!net_pending_.empty()) {
        auto m = std::move(net_pending_.front());
        net_pending_.erase(net_pending_.begin());
        return m;
      }
      auto t = receive(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
      if (!t) return std::nullopt;
      if (auto* f = std::get_if<proto::Frame>(&*t))
        for (auto& m : f->messages) net_pending_.push_back(std::move(m));
    }
    return std::nullopt;
  }

  /// True once the other side has closed the connection (EOF or a CLOSE message).
  bool wait_closed(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!closed_ && std::chrono::steady_clock::now() < end) {
      auto m = receive(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
      if (m && std::holds_alternative<proto::Close>(*m)) return true;
    }
    return closed_;
  }

  static proto::Init init_syn(proto::WhatAmI whatami = proto::WhatAmI::Client, std::uint16_t batch_size = 2048) {
    proto::Init syn;
    syn.whatami = whatami;
    syn.zid.size = 16;
    for (std::uint8_t i = 0; i < 16; ++i) syn.zid.bytes[i] = static_cast<std::uint8_t>(0xa0 + i);
    syn.sizes = proto::SizeParams{0x0a, batch_size};
    syn.patch = 1;
    return syn;
  }

  /// Full INIT/OPEN as a connector; returns the INIT ACK.
  std::optional<proto::Init> handshake(std::uint64_t lease_ms = 10'000, proto::WhatAmI whatami = proto::WhatAmI::Client,
                                       std::uint16_t batch_size = 2048) {
    if (!send(init_syn(whatami, batch_size))) return std::nullopt;
    auto ack = receive();
    if (!ack || !std::holds_alternative<proto::Init>(*ack)) return std::nullopt;
    proto::Open open;
    open.lease_ms = lease_ms;
    open.initial_sn = 0;
    open.cookie = std::get<proto::Init>(*ack).cookie;
    if (!send(open)) return std::nullopt;
    auto open_ack = receive();
    if (!open_ack || !std::holds_alternative<proto::Open>(*open_ack)) return std::nullopt;
    return std::get<proto::Init>(*ack);
  }

  void close() { socket_.shutdown(); }

 private:
  zenoh::transport::Socket socket_;
  proto::BatchReader reader_;
  std::vector<proto::TransportMessage> pending_;
  std::vector<proto::NetworkMessage> net_pending_;
  std::uint64_t next_sn_ = 0;
  bool closed_ = false;
};

/// A raw client past the handshake with a listening peer, its initial declarations
/// (the answer to interest 0) read up to their D_FINAL; nullptr if any of that fails.
inline std::unique_ptr<RawPeer> connect_client(int port, std::vector<proto::Declare>* initial = nullptr) {
  auto raw = std::make_unique<RawPeer>(port);
  if (!raw->connected() || !raw->handshake()) return nullptr;
  for (;;) {
    auto m = raw->receive_network();
    if (!m) return nullptr;
    auto* d = std::get_if<proto::Declare>(&*m);
    if (d == nullptr) continue;
    if (std::holds_alternative<proto::DeclareFinal>(d->body)) {
      if (d->interest_id != std::optional<std::uint32_t>(0)) return nullptr;
      return raw;
    }
    if (initial) initial->push_back(*d);
  }
}

inline std::vector<std::uint8_t> hex(const std::string& text) {
  const std::string bytes = qz_test_support::from_hex(text);
  return {bytes.begin(), bytes.end()};
}

}  // namespace qz_test
