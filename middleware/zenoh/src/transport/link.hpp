#pragma once
// One established Zenoh session over one TCP connection: a reader thread that
// decodes batches and hands network messages to the handler in order, and a
// writer thread that packs queued messages into frames (fragmenting what does
// not fit a batch). The send queue is bounded: droppable messages are refused
// when it is full, others wait for room.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "protocol/messages.hpp"
#include "protocol/stream.hpp"
#include "transport/fragment_assembler.hpp"
#include "transport/handshake.hpp"
#include "transport/sequence.hpp"
#include "transport/tcp_socket.hpp"
#include "transport/tx_buffer.hpp"

namespace zenoh::transport {

class Link;

class LinkHandler {
 public:
  virtual ~LinkHandler() = default;
  /// On the link's reader thread, in arrival order.
  virtual void on_message(const std::shared_ptr<Link>& link, proto::NetworkMessage&& msg) = 0;
  /// Once, on the reader thread, after the link stopped reading.
  virtual void on_closed(const std::shared_ptr<Link>& link) = 0;
};

struct LinkLimits {
  std::size_t max_queued_bytes = 8u << 20;
  /// Forced messages beyond this much queued mean the peer does not read.
  std::size_t max_forced_bytes = 16u << 20;
  std::size_t max_reassembly = 64u << 20;
  std::chrono::milliseconds blocking_send_timeout{10'000};
};

class Link : public std::enable_shared_from_this<Link> {
 public:
  using Clock = std::chrono::steady_clock;
  enum class SendResult { Queued, Dropped, Closed };
  /// What to do when the send queue is full: drop the message (Zenoh's
  /// default congestion control), wait for room, or queue it anyway. Force is
  /// for control messages decided under the router's lock: they only ever go
  /// to the queue, never to the socket from the caller's thread, and never
  /// wait; a peer that lets them pile up beyond a hard bound is closed.
  enum class SendMode { Drop, Block, Force };

  Link(std::uint64_t id, Socket socket, proto::BatchReader reader, const LinkParams& params, std::uint64_t own_lease_ms,
       LinkLimits limits);
  ~Link();

  /// Starts the threads; the handler is held until the reader thread ends.
  void start(std::shared_ptr<LinkHandler> handler);

  /// Bytes appended to an encoded message without copying them: a payload that
  /// is the message's last field. The owner keeps them alive until written.
  struct Tail {
    std::shared_ptr<const void> owner;
    std::span<const std::uint8_t> bytes;
  };

  /// Encodes and sends (or queues) a network message. With a tail, `msg` must
  /// end in an empty length-prefixed payload, which the tail then becomes.
  SendResult send(const proto::NetworkMessage& msg, bool reliable, SendMode mode, Tail tail = {});
  /// Asks the peer to close (CLOSE with reason, after what is queued) and stops.
  void close(std::uint8_t reason);
  /// Waits for both threads (a short grace for the writer to flush). Safe to
  /// call from the link's own reader thread: that thread is then left to end by itself.
  void join();

  /// Timer duties: keep-alive when idle, expiry when the peer is silent. Returns
  /// false once the link is closed.
  bool tick(Clock::time_point now);

  std::uint64_t id() const { return id_; }
  const LinkParams& params() const { return params_; }
  bool closed() const { return closed_.load(); }
  const std::string& peer() const { return peer_; }
  bool is_reader_thread() const { return std::this_thread::get_id() == reader_id_.load(); }

 private:
  struct Outgoing {
    enum class Kind : std::uint8_t { Network, KeepAlive, Close } kind = Kind::Network;
    bool reliable = true;
    std::uint8_t reason = 0;
    proto::Bytes bytes;  // the encoded message (or its head, when there is a tail)
    Tail tail;
    std::size_t size() const { return bytes.size() + tail.bytes.size(); }
  };

  void reader_loop(std::shared_ptr<LinkHandler> handler);
  bool process_batch(proto::ByteView batch, LinkHandler& handler);
  void writer_loop();
  /// Tx-owner only: appends one entry as frames or fragments.
  bool write_entry(const Outgoing& entry, TxBuffer& out, int& open_frame);
  void close_open_frame(TxBuffer& out, int& open_frame);
  /// Tx-owner only: writes a small entry at once from the caller's thread.
  bool write_directly(const Outgoing& entry);
  void enqueue(Outgoing&& entry);
  void fail(const std::string& reason);

  const std::uint64_t id_;
  Socket socket_;
  proto::BatchReader reader_;
  const LinkParams params_;
  const std::uint64_t own_lease_ms_;
  const LinkLimits limits_;
  std::string peer_;

  std::thread reader_thread_;
  std::thread writer_thread_;
  std::atomic<std::thread::id> reader_id_{};

  std::mutex mutex_;
  std::condition_variable cv_work_;
  std::condition_variable cv_space_;
  std::condition_variable cv_writer_done_;
  std::deque<Outgoing> queue_;
  std::size_t queued_bytes_ = 0;
  bool closing_ = false;
  bool writer_done_ = false;
  bool tx_owner_ = false;  // a thread is writing to the socket (writer or a direct send)
  bool writer_waiting_ = false;
  proto::Bytes tx_backlog_;  // what a direct send could not write yet: goes first
  std::atomic<bool> closed_{false};
  bool joined_ = false;

  // Tx-owner state.
  std::uint64_t tx_sn_[2];
  proto::Bytes tx_header_;  // a frame or fragment header, measured before its batch is begun
  // Reader-thread state.
  SnWindow rx_sn_[2];
  FragmentAssembler assembler_[2];

  std::atomic<std::int64_t> last_rx_ns_;
  std::atomic<bool> dispatching_{false};  // reader is inside process_batch (user callbacks)
  std::atomic<std::int64_t> last_tx_ns_;
  std::atomic<std::int64_t> last_push_ns_{0};
  std::atomic<std::int64_t> close_ns_{0};  // when close() was asked, for the flush grace
};

}  // namespace zenoh::transport
