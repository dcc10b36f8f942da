/*
 * Wraps POSIX TCP calls for the transport: resolving an address, connecting with a deadline,
 * listening and accepting, and blocking reads and writes that retry when a signal interrupts them.
 * connect_tcp and Listener::bind both resolve first and then create a socket of the resolved
 * family. tune gives every connected or accepted socket TCP_NODELAY. Socket owns its descriptor
 * and closes it on destruction or move-assignment, so a moved-from Socket holds -1 and closes
 * nothing.
 */
#include "transport/tcp_socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace zenoh::transport {
namespace {

// Only the first getaddrinfo result is used. host_kind pins the family, and literal addresses are
// marked numeric so no name lookup runs for them. A Name host may yield IPv4 or IPv6, whichever
// comes first.
bool resolve(const detail::Endpoint& ep, sockaddr_storage& addr, socklen_t& len, std::string& error) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_family = ep.host_kind == detail::HostKind::IPv6   ? AF_INET6
                    : ep.host_kind == detail::HostKind::IPv4 ? AF_INET
                                                             : AF_UNSPEC;
  if (ep.host_kind != detail::HostKind::Name) hints.ai_flags = AI_NUMERICHOST;
  addrinfo* res = nullptr;
  const std::string port = std::to_string(ep.port);
  const int rc = ::getaddrinfo(ep.host.c_str(), port.c_str(), &hints, &res);
  if (rc != 0 || res == nullptr) {
    error = "cannot resolve " + ep.locator() + ": " + ::gai_strerror(rc);
    return false;
  }
  // The address is copied out before freeaddrinfo, because res and its ai_addr are released there.
  std::memcpy(&addr, res->ai_addr, res->ai_addrlen);
  len = res->ai_addrlen;
  ::freeaddrinfo(res);
  return true;
}

// Turns off Nagle's algorithm so small frames go out at once instead of waiting to be coalesced
// with later data.
void tune(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

// Closes the descriptor this socket held before taking the other one. The self-check keeps s =
// std::move(s) from closing its own fd.
Socket& Socket::operator=(Socket&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

Socket::~Socket() {
  if (fd_ >= 0) ::close(fd_);
}

void Socket::shutdown() const {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// Loops because send may take only part of the buffer. MSG_NOSIGNAL makes a write to a closed peer
// return an error instead of raising SIGPIPE. An interrupted send is retried; any other error
// returns false.
bool Socket::write_all(std::span<const std::uint8_t> data) const {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

// poll() that a signal does not cut short: retried with the time still left.
int poll_interruptible(pollfd& p, std::chrono::milliseconds timeout) {
  // The deadline is fixed once, so a retry after EINTR shortens the wait instead of restarting it.
  // Example: with a 100 ms timeout and a signal at 30 ms, the next poll waits about 70 ms. ceil
  // makes 0.4 ms left wait 1 ms, and a passed deadline polls with 0 without blocking.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int rc = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (rc >= 0 || errno != EINTR) return rc;
  }
}

}  // namespace

// With a non-negative timeout, poll decides first: no readiness returns 0 with timed_out set, and
// a poll error returns -1. A negative timeout skips poll and blocks in recv. A 0 with timed_out
// false therefore means the peer closed.
long Socket::read_some(std::span<std::uint8_t> data, std::chrono::milliseconds timeout, bool* timed_out) const {
  if (timed_out) *timed_out = false;
  if (timeout.count() >= 0) {
    pollfd p{fd_, POLLIN, 0};
    const int rc = poll_interruptible(p, timeout);
    if (rc == 0) {
      if (timed_out) *timed_out = true;
      return 0;
    }
    if (rc < 0) return -1;
  }
  for (;;) {
    const ssize_t n = ::recv(fd_, data.data(), data.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

std::string Socket::peer_text() const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return "?";
  char host[INET6_ADDRSTRLEN] = {};
  uint16_t port = 0;
  if (addr.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
    port = ntohs(a->sin6_port);
    std::string text = "[";  // appended: GCC 12 at -O3 reports a false -Wrestrict for "[" + ...
    text += host;
    text += "]:";
    text += std::to_string(port);
    return text;
  }
  auto* a = reinterpret_cast<sockaddr_in*>(&addr);
  ::inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
  port = ntohs(a->sin_port);
  return std::string(host) + ":" + std::to_string(port);
}

// The socket starts non-blocking so that poll can bound the connect by timeout. It is switched
// back to blocking once connected.
Socket connect_tcp(const detail::Endpoint& endpoint, std::chrono::milliseconds timeout, std::string& error) {
  sockaddr_storage addr{};
  socklen_t len = 0;
  if (!resolve(endpoint, addr, len, error)) return {};
  Socket s(::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!s.valid()) {
    error = std::string("socket: ") + std::strerror(errno);
    return {};
  }
  int rc = ::connect(s.fd(), reinterpret_cast<sockaddr*>(&addr), len);
  // An interrupted connect goes on in the background, like a non-blocking one.
  if (rc != 0 && (errno == EINPROGRESS || errno == EINTR)) {
    pollfd p{s.fd(), POLLOUT, 0};
    rc = poll_interruptible(p, timeout);
    // A poll timeout becomes ETIMEDOUT. When poll reports the socket writable, SO_ERROR holds the
    // connect outcome. errno is set from it so the message below names that error.
    int soerr = rc == 0 ? ETIMEDOUT : 0;
    socklen_t sl = sizeof soerr;
    if (rc > 0) ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &soerr, &sl);
    rc = soerr == 0 ? 0 : -1;
    errno = soerr;
  }
  if (rc != 0) {
    error = "cannot connect to " + endpoint.locator() + ": " + std::strerror(errno);
    return {};
  }
  // Callers get a blocking socket. Single non-blocking writes use MSG_DONTWAIT per call instead.
  const int flags = ::fcntl(s.fd(), F_GETFL);
  ::fcntl(s.fd(), F_SETFL, flags & ~O_NONBLOCK);
  tune(s.fd());
  return s;
}

Listener Listener::bind(const detail::Endpoint& endpoint, std::string& error) {
  sockaddr_storage addr{};
  socklen_t len = 0;
  if (!resolve(endpoint, addr, len, error)) return {};
  // No SOCK_NONBLOCK here, so accept blocks until a connection arrives.
  Socket s(::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) {
    error = std::string("socket: ") + std::strerror(errno);
    return {};
  }
  // SO_REUSEADDR lets a restarted listener bind a port still held by connections in TIME_WAIT.
  // IPV6_V6ONLY keeps an IPv6 listener from also taking IPv4 connections on that port.
  int one = 1;
  ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (addr.ss_family == AF_INET6) ::setsockopt(s.fd(), IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  // The kernel's largest accept queue: a burst of connections waits there for
  // the accept thread instead of having its SYNs dropped and retried seconds later.
  if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(s.fd(), SOMAXCONN) != 0) {
    error = "cannot listen on " + endpoint.locator() + ": " + std::strerror(errno);
    return {};
  }
  // Reads back the bound address, so a requested port 0, which lets the kernel choose, reports the
  // port actually assigned.
  sockaddr_storage bound{};
  socklen_t blen = sizeof bound;
  ::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&bound), &blen);
  Listener l;
  l.port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  l.socket_ = std::move(s);
  return l;
}

Socket Listener::accept() const {
  for (;;) {
    // SOCK_CLOEXEC keeps accepted descriptors out of exec'd child processes. The accepted socket
    // is blocking, like the listener.
    const int fd = ::accept4(socket_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      tune(fd);
      return Socket(fd);
    }
    // ECONNABORTED means a queued connection went away before it was taken, so accept waits for
    // the next one. Any other error returns an invalid socket, which is what the caller sees once
    // the listener is shut down.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      ::usleep(50'000);  // out of descriptors: back off instead of spinning
      continue;
    }
    return {};
  }
}

}  // namespace zenoh::transport
