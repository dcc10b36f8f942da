#include "transport/link.hpp"

#include <algorithm>
#include <vector>

#include "protocol/codec.hpp"
#include "transport/log.hpp"

namespace zenoh::transport {
namespace {

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Link::Clock::now().time_since_epoch()).count();
}

// Bytes asked from the socket per read: several full batches.
constexpr std::size_t kReadSize = 256u << 10;
// Flush to the socket once this much is pending, so batches stream out.
constexpr std::size_t kFlushThreshold = 256u << 10;

}  // namespace

Link::Link(std::uint64_t id, Socket socket, proto::BatchReader reader, const LinkParams& params,
           std::uint64_t own_lease_ms, LinkLimits limits)
    : id_(id),
      socket_(std::move(socket)),
      reader_(std::move(reader)),
      params_(params),
      own_lease_ms_(own_lease_ms),
      limits_(limits),
      peer_(socket_.peer_text()),
      tx_sn_{params.tx_initial_sn, params.tx_initial_sn},
      rx_sn_{SnWindow(params.sn_bits, params.rx_initial_sn), SnWindow(params.sn_bits, params.rx_initial_sn)},
      assembler_{FragmentAssembler(limits.max_reassembly), FragmentAssembler(limits.max_reassembly)},
      last_rx_ns_(now_ns()),
      last_tx_ns_(now_ns()) {}

Link::~Link() {
  socket_.shutdown();
  if (writer_thread_.joinable()) writer_thread_.join();
  if (reader_thread_.joinable()) {
    if (reader_thread_.get_id() == std::this_thread::get_id())
      reader_thread_.detach();
    else
      reader_thread_.join();
  }
}

void Link::start(std::shared_ptr<LinkHandler> handler) {
  auto self = shared_from_this();
  // The reader may end (and be joined by others) at once: it waits for this lock
  // so that the thread objects are fully assigned before anyone looks at them.
  std::lock_guard lock(mutex_);
  writer_thread_ = std::thread([this] { writer_loop(); });
  reader_thread_ = std::thread([self, h = std::move(handler)]() mutable { self->reader_loop(std::move(h)); });
  reader_id_.store(reader_thread_.get_id());
}

namespace {

// Messages up to this size are written by the sending thread itself when the
// link is idle: no hand-over to the writer thread, hence lower latency.
constexpr std::size_t kDirectWriteLimit = 8192;
// How long a closing link may take to flush before its socket is cut.
constexpr std::int64_t kCloseGraceNs = 1'000'000'000;
// Publications closer together than this count as a stream.
constexpr std::int64_t kStreamGapNs = 30'000;

void append_varint(proto::Bytes& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

Link::SendResult Link::send(const proto::NetworkMessage& msg, bool reliable, SendMode mode, Tail tail) {
  Outgoing entry;
  entry.reliable = reliable;
  if (!proto::encode(msg, entry.bytes).ok() || (tail.owner && (entry.bytes.empty() || entry.bytes.back() != 0))) {
    log_line("cannot encode an outgoing message for " + peer_ + "; not sent");
    return SendResult::Dropped;
  }
  if (tail.owner) {
    entry.bytes.pop_back();  // the empty payload's length, replaced by the real one
    append_varint(entry.bytes, tail.bytes.size());
    entry.tail = std::move(tail);
  }
  const std::size_t size = entry.size();
  // Publications in a stream are left to the writer, which packs them into
  // batches; a lone one, and every query, reply or declaration, goes out at once.
  const std::int64_t now = now_ns();
  const bool stream = std::holds_alternative<proto::Push>(msg) && now - last_push_ns_.exchange(now) < kStreamGapNs;
  std::unique_lock lock(mutex_);
  if (closing_) return SendResult::Closed;
  if (mode != SendMode::Force && !stream && queue_.empty() && !tx_owner_ && tx_backlog_.empty() &&
      size <= kDirectWriteLimit) {
    tx_owner_ = true;
    lock.unlock();
    const bool ok = write_directly(entry);
    lock.lock();
    tx_owner_ = false;
    if (!queue_.empty() || !tx_backlog_.empty() || closing_) cv_work_.notify_one();
    if (!ok) {
      lock.unlock();
      fail("");
      return SendResult::Closed;
    }
    return SendResult::Queued;
  }
  if (mode == SendMode::Force && queued_bytes_ + size > limits_.max_forced_bytes) {
    lock.unlock();
    link_log().line("link " + peer_ + ": peer does not read, control messages pile up; closing");
    close(proto::Close::kGeneric);
    return SendResult::Closed;
  }
  // The cap bounds a backlog, not a message: one larger than the cap still
  // passes a link with nothing queued, under any congestion control.
  if (mode != SendMode::Force && queued_bytes_ != 0 && queued_bytes_ + size > limits_.max_queued_bytes) {
    if (mode == SendMode::Drop) return SendResult::Dropped;
    const bool room = cv_space_.wait_for(lock, limits_.blocking_send_timeout, [&] {
      return closing_ || queued_bytes_ + size <= limits_.max_queued_bytes || queued_bytes_ == 0;
    });
    if (closing_) return SendResult::Closed;
    if (!room) {
      lock.unlock();
      link_log().line("link " + peer_ + ": peer does not read, send queue stuck; closing");
      close(proto::Close::kGeneric);
      return SendResult::Closed;
    }
  }
  queued_bytes_ += size;
  queue_.push_back(std::move(entry));
  if (writer_waiting_) cv_work_.notify_one();
  return SendResult::Queued;
}

bool Link::write_directly(const Outgoing& entry) {
  thread_local TxBuffer out;
  int open_frame = -1;
  write_entry(entry, out, open_frame);
  close_open_frame(out, open_frame);
  proto::Bytes rest;
  const bool ok = out.write_now(socket_, rest);
  last_tx_ns_.store(now_ns());
  if (ok && !rest.empty()) {
    // The socket is full: the writer thread sends the rest before anything else.
    std::lock_guard lock(mutex_);
    tx_backlog_ = std::move(rest);
  }
  return ok;
}

void Link::enqueue(Outgoing&& entry) {
  std::lock_guard lock(mutex_);
  if (closing_) return;
  queue_.push_back(std::move(entry));
  if (writer_waiting_) cv_work_.notify_one();
}

void Link::close(std::uint8_t reason) {
  std::lock_guard lock(mutex_);
  if (closing_) return;
  Outgoing entry;
  entry.kind = Outgoing::Kind::Close;
  entry.reason = reason;
  queue_.push_back(std::move(entry));
  closing_ = true;
  closed_.store(true);
  close_ns_.store(now_ns());
  cv_work_.notify_all();
  cv_space_.notify_all();
}

void Link::fail(const std::string& reason) {
  if (!reason.empty()) link_log().line("link " + peer_ + ": " + reason);
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    closed_.store(true);
    cv_work_.notify_all();
    cv_space_.notify_all();
  }
  socket_.shutdown();
}

void Link::join() {
  {
    std::unique_lock lock(mutex_);
    if (joined_) return;
    // A peer that stopped reading must not hold us: give the writer a moment, then cut.
    if (!cv_writer_done_.wait_for(lock, std::chrono::milliseconds(500), [&] { return writer_done_; })) {
      lock.unlock();
      socket_.shutdown();
      lock.lock();
    }
    joined_ = true;
  }
  socket_.shutdown();
  if (writer_thread_.joinable()) writer_thread_.join();
  if (reader_thread_.joinable() && reader_thread_.get_id() != std::this_thread::get_id()) reader_thread_.join();
}

bool Link::tick(Clock::time_point now) {
  const auto now_n = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  if (closed_.load()) {
    // A writer stuck on a peer that does not read never gets the CLOSE out,
    // and the reader waits on a peer that may never send: after a grace for
    // the flush, cutting the socket ends both.
    const std::int64_t asked = close_ns_.load();
    if (asked != 0 && now_n - asked > kCloseGraceNs) socket_.shutdown();
    return false;
  }
  const std::int64_t lease_ns =
      static_cast<std::int64_t>(std::max<std::uint64_t>(params_.remote_lease_ms, 100)) * 1'000'000;
  if (!dispatching_.load() && now_n - last_rx_ns_.load() > lease_ns) {
    link_log().line("link " + peer_ + ": lease expired (no traffic for " + std::to_string(params_.remote_lease_ms) +
                    " ms); closing");
    close(proto::Close::kExpired);
    return false;
  }
  const std::int64_t keep_alive_ns = static_cast<std::int64_t>(own_lease_ms_) * 1'000'000 / 4;
  if (now_n - last_tx_ns_.load() > keep_alive_ns) {
    Outgoing entry;
    entry.kind = Outgoing::Kind::KeepAlive;
    last_tx_ns_.store(now_n);
    enqueue(std::move(entry));
  }
  return true;
}

// ---- reader ----------------------------------------------------------------------------

void Link::reader_loop(std::shared_ptr<LinkHandler> handler) {
  auto self = shared_from_this();
  { std::lock_guard started(mutex_); }
  bool ok = true;
  while (ok) {
    for (;;) {
      auto next = reader_.next();
      if (!next.ok()) {
        fail("bad stream framing (" + next.error().message() + "); closing");
        ok = false;
        break;
      }
      if (!*next) break;
      last_rx_ns_.store(now_ns());
      // While a callback runs on this thread nothing is read, so silence says nothing
      // about the remote; its lease counts again from when reading resumes.
      dispatching_.store(true);
      const bool batch_ok = process_batch(**next, *handler);
      dispatching_.store(false);
      last_rx_ns_.store(now_ns());
      if (!batch_ok) {
        ok = false;
        break;
      }
    }
    if (!ok || closed_.load()) break;
    auto buf = reader_.prepare(kReadSize);
    const long n = socket_.read_some(buf, std::chrono::milliseconds(-1));
    if (n <= 0) {
      reader_.commit(0);
      fail("");
      break;
    }
    reader_.commit(static_cast<std::size_t>(n));
  }
  fail("");
  handler->on_closed(self);
  handler.reset();
}

bool Link::process_batch(proto::ByteView batch, LinkHandler& handler) {
  std::vector<proto::TransportMessage> msgs;
  const auto st = proto::decode_batch(batch, msgs);
  if (!st.ok()) {
    // The whole batch is refused, like the reference does; the link cannot be trusted after it.
    fail("malformed batch (" + st.error().message() + "); closing");
    return false;
  }
  auto self = shared_from_this();
  for (auto& msg : msgs) {
    if (auto* frame = std::get_if<proto::Frame>(&msg)) {
      auto& window = rx_sn_[frame->reliable ? 1 : 0];
      if (!window.in_range(frame->sn)) {
        fail("frame SN out of the negotiated range; closing");
        return false;
      }
      if (!window.accept(frame->sn)) continue;  // duplicate or stale: dropped silently
      for (auto& net : frame->messages) {
        handler.on_message(self, std::move(net));
        if (closed_.load()) return false;
      }
    } else if (auto* frag = std::get_if<proto::Fragment>(&msg)) {
      const int r = frag->reliable ? 1 : 0;
      auto& window = rx_sn_[r];
      if (!window.in_range(frag->sn)) {
        fail("fragment SN out of the negotiated range; closing");
        return false;
      }
      const bool follows = window.is_next(frag->sn);
      if (!window.accept(frag->sn)) continue;
      if (frag->first) assembler_[r].restart();
      if (frag->drop) {
        assembler_[r].add(proto::Bytes{}, false, false);
        continue;
      }
      switch (assembler_[r].add(std::move(frag->chunk), frag->more, follows || frag->first)) {
        case FragmentAssembler::Outcome::Complete: {
          auto whole = assembler_[r].take();
          auto net = proto::decode_network_message(whole);
          if (!net.ok()) {
            link_log().line("link " + peer_ + ": dropping a malformed fragmented message (" + net.error().message() +
                            ")");
            continue;
          }
          handler.on_message(self, std::move(net).value());
          if (closed_.load()) return false;
          break;
        }
        case FragmentAssembler::Outcome::TooLarge:
          fail("fragmented message exceeds " + std::to_string(limits_.max_reassembly) + " bytes; closing");
          return false;
        default: break;
      }
    } else if (std::holds_alternative<proto::Close>(msg)) {
      fail("");
      return false;
    }
    // KEEP_ALIVE only refreshes the lease; INIT/OPEN/OAM after establishment are ignored.
  }
  return true;
}

// ---- writer ----------------------------------------------------------------------------

void Link::writer_loop() {
  TxBuffer out;
  std::vector<Outgoing> batch;
  proto::Bytes backlog;
  bool ok = true;
  bool saw_close = false;
  while (ok && !saw_close) {
    {
      std::unique_lock lock(mutex_);
      writer_waiting_ = true;
      cv_work_.wait(lock, [&] { return !tx_owner_ && (!queue_.empty() || !tx_backlog_.empty() || closing_); });
      writer_waiting_ = false;
      if (queue_.empty() && tx_backlog_.empty()) break;  // closing with nothing left (failure path)
      tx_owner_ = true;
      backlog.swap(tx_backlog_);
      batch.clear();
      std::size_t bytes = 0;
      while (!queue_.empty() && bytes < kFlushThreshold) {
        bytes += queue_.front().size();
        queued_bytes_ -= queue_.front().size();
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      cv_space_.notify_all();
    }
    if (!backlog.empty()) {
      ok = socket_.write_all(backlog);
      backlog.clear();
    }
    int open_frame = -1;
    for (auto& entry : batch) {
      if (!ok) break;
      if (entry.kind == Outgoing::Kind::Close) saw_close = true;
      ok = write_entry(entry, out, open_frame);
    }
    close_open_frame(out, open_frame);
    if (ok) ok = out.write(socket_);
    out.clear();
    batch.clear();  // tails referenced by `out` live until here
    last_tx_ns_.store(now_ns());
    std::lock_guard lock(mutex_);
    tx_owner_ = false;
  }
  if (saw_close) socket_.shutdown();
  {
    std::lock_guard lock(mutex_);
    writer_done_ = true;
    closing_ = true;
    queue_.clear();
    queued_bytes_ = 0;
    cv_writer_done_.notify_all();
    cv_space_.notify_all();
  }
  if (!ok) socket_.shutdown();
}

void Link::close_open_frame(TxBuffer& out, int& open_frame) {
  if (open_frame >= 0) {
    out.finish_batch();
    open_frame = -1;
  }
}

// Appends one entry to `out`, which holds finished batches and possibly one
// open batch (open_frame >= 0: its reliability) at its end.
bool Link::write_entry(const Outgoing& entry, TxBuffer& out, int& open_frame) {
  // The 2-byte length in front of each batch counts inside the agreed batch
  // size: peers read length and body into one buffer of exactly that size.
  const std::size_t max_body = proto::max_batch_body(params_.batch_size);
  const std::uint64_t mask = params_.sn_bits >= 64 ? ~0ull : (1ull << params_.sn_bits) - 1;
  if (entry.kind != Outgoing::Kind::Network) {
    close_open_frame(out, open_frame);
    out.begin_batch();
    proto::TransportMessage msg = proto::KeepAlive{};
    if (entry.kind == Outgoing::Kind::Close) msg = proto::Close{entry.reason, true};
    (void)proto::encode(msg, out.arena());
    out.finish_batch();
    return true;
  }
  const int r = entry.reliable ? 1 : 0;
  const std::size_t size = entry.size();
  if (open_frame == r && out.batch_size() + size <= max_body) {
    out.append(entry.bytes);
    if (!entry.tail.bytes.empty()) out.append(entry.tail.bytes);
    return true;
  }
  close_open_frame(out, open_frame);
  if (out.size() >= kFlushThreshold && !out.write(socket_)) return false;
  // A message that fits one batch with its frame header as encoded goes in a
  // frame; only a larger one is cut into fragments.
  proto::Bytes& frame_header = tx_header_;
  frame_header.clear();
  (void)proto::encode_frame_header(entry.reliable, tx_sn_[r], std::nullopt, frame_header);
  if (frame_header.size() + size <= max_body) {
    out.begin_batch();
    out.append(frame_header);
    tx_sn_[r] = (tx_sn_[r] + 1) & mask;
    out.append(entry.bytes);
    if (!entry.tail.bytes.empty()) out.append(entry.tail.bytes);
    open_frame = r;
    return true;
  }
  // Larger than a batch: consecutive FRAGMENTs sharing the frame SN counter,
  // each chunk a range of head followed by tail.
  auto piece = [&](std::size_t from, std::size_t to) {
    const std::size_t head = entry.bytes.size();
    if (from < head) out.append(std::span<const std::uint8_t>(entry.bytes).subspan(from, std::min(to, head) - from));
    if (to > head) {
      const std::size_t t0 = from > head ? from - head : 0;
      out.append(entry.tail.bytes.subspan(t0, to - head - t0));
    }
  };
  std::size_t done = 0;
  while (done < size) {
    // Room is what the batch body has left after this header as encoded (its SN
    // and markers vary in length), so each fragment but the last fills the agreed
    // batch size exactly, length included, and the minimum size leaves room for a chunk.
    proto::Fragment header;
    header.reliable = entry.reliable;
    header.first = done == 0 && params_.patch >= 1;
    header.sn = tx_sn_[r];
    header.more = true;
    proto::Bytes& probe = tx_header_;
    probe.clear();
    (void)proto::encode_fragment_header(header, probe);
    if (probe.size() >= max_body) {
      fail("negotiated batch size " + std::to_string(params_.batch_size) + " leaves no room for a fragment; closing");
      return false;
    }
    const std::size_t chunk = std::min(size - done, max_body - probe.size());
    header.more = done + chunk < size;
    tx_sn_[r] = (tx_sn_[r] + 1) & mask;
    out.begin_batch();
    (void)proto::encode_fragment_header(header, out.arena());
    out.commit();
    piece(done, done + chunk);
    out.finish_batch();
    done += chunk;
    if (out.size() >= kFlushThreshold && !out.write(socket_)) return false;
  }
  return true;
}

}  // namespace zenoh::transport
