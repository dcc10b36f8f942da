#pragma once
// Blocking TCP sockets: listen, accept, connect, exact reads with a deadline.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "config/config_model.hpp"

namespace zenoh::transport {

class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Socket& operator=(Socket&& o) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket();

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// Wakes any thread blocked on the socket; the fd stays open until destruction.
  void shutdown() const;

  /// Writes all bytes; false when the connection failed.
  bool write_all(std::span<const std::uint8_t> data) const;
  /// Reads up to data.size() bytes, waiting at most `timeout` (negative = forever).
  /// Returns bytes read, 0 on orderly close or timeout (timed_out tells), -1 on error.
  long read_some(std::span<std::uint8_t> data, std::chrono::milliseconds timeout, bool* timed_out = nullptr) const;

  /// "127.0.0.1:40312" style text of the remote address, for log lines.
  std::string peer_text() const;

 private:
  int fd_ = -1;
};

/// Connects to a TCP endpoint; on failure returns an invalid socket and sets error.
Socket connect_tcp(const detail::Endpoint& endpoint, std::chrono::milliseconds timeout, std::string& error);

class Listener {
 public:
  /// Binds and listens; invalid listener and error text on failure.
  static Listener bind(const detail::Endpoint& endpoint, std::string& error);
  Listener() = default;
  Listener(Listener&&) noexcept = default;
  Listener& operator=(Listener&&) noexcept = default;

  bool valid() const { return socket_.valid(); }
  std::uint16_t port() const { return port_; }
  /// Blocks until a connection arrives; invalid socket after shutdown() or on error.
  Socket accept() const;
  void shutdown() const { socket_.shutdown(); }

 private:
  Socket socket_;
  std::uint16_t port_ = 0;
};

}  // namespace zenoh::transport
