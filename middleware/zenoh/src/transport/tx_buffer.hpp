#pragma once
// Outgoing bytes of one or more batches, gathered rather than copied: small
// pieces go into an arena, large ones are referenced where they live and
// written with one sendmsg.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <sys/uio.h>

#include "protocol/core.hpp"
#include "transport/tcp_socket.hpp"

namespace zenoh::transport {

class TxBuffer {
 public:
  /// Pieces at least this large are referenced instead of copied.
  static constexpr std::size_t kReferenceThreshold = 2048;

  /// The arena, for encoders that append to a byte vector; call commit() after.
  proto::Bytes& arena() { return arena_; }
  void commit();
  /// Appends bytes that stay valid until the next write() or clear().
  void append(std::span<const std::uint8_t> bytes);

  /// Starts a batch: reserves its 2-byte length prefix.
  void begin_batch();
  /// Bytes in the open batch after its prefix.
  std::size_t batch_size() const { return total_ - batch_total_start_ - 2; }
  /// Writes the open batch's prefix.
  void finish_batch();

  std::size_t size() const { return total_; }
  bool empty() const { return total_ == 0; }
  void clear();

  /// Blocking write of everything; false on a connection error. Clears.
  bool write(const Socket& socket);
  /// Writes what the socket takes now; the rest is copied to `rest`. False on error. Clears.
  bool write_now(const Socket& socket, proto::Bytes& rest);

 private:
  struct Segment {
    const std::uint8_t* external;  // null: arena bytes [offset, offset + len)
    std::size_t offset;
    std::size_t len;
  };
  bool send(const Socket& socket, bool blocking, proto::Bytes* rest);

  std::vector<struct ::iovec> iov_;
  proto::Bytes arena_;
  std::size_t committed_ = 0;  // arena bytes already covered by segments
  std::vector<Segment> segments_;
  std::size_t total_ = 0;
  std::size_t batch_arena_offset_ = 0;
  std::size_t batch_total_start_ = 0;
};

}  // namespace zenoh::transport
