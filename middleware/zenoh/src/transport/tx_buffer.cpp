/*
 * Collects outgoing bytes as segments and writes them with one gathering sendmsg. Each segment is
 * either a range of the internal arena or a pointer to caller-owned memory. Encoders write into
 * the arena, and commit() turns the new arena bytes into a segment. begin_batch and finish_batch
 * bracket a batch with a 2-byte little-endian length. Every send ends in clear(), so referenced
 * bytes need to live only until then.
 */
#include "transport/tx_buffer.hpp"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace zenoh::transport {

// New arena bytes join the last segment when it ends exactly at committed_, so many small appends
// become one iovec. An external segment in between forces a new one.
void TxBuffer::commit() {
  const std::size_t grown = arena_.size() - committed_;
  if (grown == 0) return;
  if (!segments_.empty() && segments_.back().external == nullptr &&
      segments_.back().offset + segments_.back().len == committed_)
    segments_.back().len += grown;
  else
    segments_.push_back(Segment{nullptr, committed_, grown});
  committed_ = arena_.size();
  total_ += grown;
}

void TxBuffer::append(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kReferenceThreshold) {
    arena_.insert(arena_.end(), bytes.begin(), bytes.end());
    commit();
    return;
  }
  commit();
  segments_.push_back(Segment{bytes.data(), 0, bytes.size()});
  total_ += bytes.size();
}

// Keeps the prefix's arena offset rather than a pointer, because the arena may reallocate. Keeps
// total_ at the start so that batch_size() can subtract the 2 prefix bytes.
void TxBuffer::begin_batch() {
  commit();
  batch_arena_offset_ = arena_.size();
  batch_total_start_ = total_;
  arena_.push_back(0);
  arena_.push_back(0);
  commit();
}

void TxBuffer::finish_batch() {
  commit();
  const std::size_t len = batch_size();
  // Low byte first. Example: a 300-byte batch writes 0x2C and then 0x01.
  arena_[batch_arena_offset_] = static_cast<std::uint8_t>(len & 0xff);
  arena_[batch_arena_offset_ + 1] = static_cast<std::uint8_t>(len >> 8);
}

void TxBuffer::clear() {
  arena_.clear();
  committed_ = 0;
  segments_.clear();
  total_ = 0;
}

bool TxBuffer::write(const Socket& socket) { return send(socket, true, nullptr); }

bool TxBuffer::write_now(const Socket& socket, proto::Bytes& rest) { return send(socket, false, &rest); }

// Iovecs are built only now, because arena pointers are stable only once the arena stops growing.
bool TxBuffer::send(const Socket& socket, bool blocking, proto::Bytes* rest) {
  commit();
  auto& iov = iov_;
  iov.clear();
  for (const auto& s : segments_) {
    const std::uint8_t* p = s.external ? s.external : arena_.data() + s.offset;
    iov.push_back(iovec{const_cast<std::uint8_t*>(p), s.len});
  }
  std::size_t first = 0;
  bool ok = true;
  while (first < iov.size()) {
    msghdr msg{};
    msg.msg_iov = iov.data() + first;
    // A single sendmsg takes at most IOV_MAX entries; the rest go out in later rounds.
    msg.msg_iovlen = std::min<std::size_t>(iov.size() - first, IOV_MAX);
    const ssize_t n = ::sendmsg(socket.fd(), &msg, MSG_NOSIGNAL | (blocking ? 0 : MSG_DONTWAIT));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (!blocking && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      ok = false;
      break;
    }
    // Skips whole iovecs that were written and advances into a partly written one. Example: iovecs
    // of 10 and 20 bytes with n = 15 leave the second starting at its sixth byte.
    std::size_t left = static_cast<std::size_t>(n);
    while (left > 0 && first < iov.size()) {
      if (left >= iov[first].iov_len) {
        left -= iov[first].iov_len;
        ++first;
      } else {
        iov[first].iov_base = static_cast<std::uint8_t*>(iov[first].iov_base) + left;
        iov[first].iov_len -= left;
        left = 0;
      }
    }
    if (!blocking && first < iov.size()) break;  // the socket is full for now
  }
  // Unwritten bytes are copied into rest because external segments need not stay valid after this
  // call.
  if (ok && rest != nullptr) {
    for (std::size_t i = first; i < iov.size(); ++i) {
      const auto* p = static_cast<const std::uint8_t*>(iov[i].iov_base);
      rest->insert(rest->end(), p, p + iov[i].iov_len);
    }
  }
  clear();
  return ok;
}

}  // namespace zenoh::transport
