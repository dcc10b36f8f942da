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

// Room a FRAME or FRAGMENT header may take: header byte + SN as a 9-byte varint.
constexpr std::size_t kHeaderRoom = 10;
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

Link::SendResult Link::send(const proto::NetworkMessage& msg, bool reliable, SendMode mode) {
  Outgoing entry;
  entry.reliable = reliable;
  if (!proto::encode(msg, entry.bytes).ok()) {
    log_line("cannot encode an outgoing message for " + peer_ + "; not sent");
    return SendResult::Dropped;
  }
  std::unique_lock lock(mutex_);
  if (closing_) return SendResult::Closed;
  if (mode != SendMode::Force && queued_bytes_ + entry.bytes.size() > limits_.max_queued_bytes) {
    if (mode == SendMode::Drop) return SendResult::Dropped;
    const bool room = cv_space_.wait_for(lock, limits_.blocking_send_timeout, [&] {
      return closing_ || queued_bytes_ + entry.bytes.size() <= limits_.max_queued_bytes || queued_bytes_ == 0;
    });
    if (closing_) return SendResult::Closed;
    if (!room) {
      lock.unlock();
      log_line("link " + peer_ + ": peer does not read, send queue stuck; closing");
      close(proto::Close::kGeneric);
      return SendResult::Closed;
    }
  }
  queued_bytes_ += entry.bytes.size();
  queue_.push_back(std::move(entry));
  cv_work_.notify_one();
  return SendResult::Queued;
}

void Link::enqueue(Outgoing&& entry) {
  std::lock_guard lock(mutex_);
  if (closing_) return;
  queue_.push_back(std::move(entry));
  cv_work_.notify_one();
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
  cv_work_.notify_all();
  cv_space_.notify_all();
}

void Link::fail(const std::string& reason) {
  if (!reason.empty()) log_line("link " + peer_ + ": " + reason);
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
  if (closed_.load()) return false;
  const auto now_n = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  const std::int64_t lease_ns = static_cast<std::int64_t>(std::max<std::uint64_t>(params_.remote_lease_ms, 100)) * 1'000'000;
  if (now_n - last_rx_ns_.load() > lease_ns) {
    log_line("link " + peer_ + ": lease expired (no traffic for " + std::to_string(params_.remote_lease_ms) +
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
      if (!process_batch(**next, *handler)) {
        ok = false;
        break;
      }
    }
    if (!ok || closed_.load()) break;
    auto buf = reader_.prepare(65536);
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
      if (frag->drop) {
        assembler_[r].add({}, false, false);
        continue;
      }
      switch (assembler_[r].add(frag->chunk, frag->more, follows)) {
        case FragmentAssembler::Outcome::Complete: {
          auto whole = assembler_[r].take();
          auto net = proto::decode_network_message(whole);
          if (!net.ok()) {
            log_line("link " + peer_ + ": dropping a malformed fragmented message (" + net.error().message() + ")");
            continue;
          }
          handler.on_message(self, std::move(net).value());
          if (closed_.load()) return false;
          break;
        }
        case FragmentAssembler::Outcome::TooLarge:
          fail("fragmented message exceeds " + std::to_string(limits_.max_reassembly) + " bytes; closing");
          return false;
        default:
          break;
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
  proto::Bytes out;
  out.reserve(kFlushThreshold + 70'000);
  std::vector<Outgoing> batch;
  bool ok = true;
  bool saw_close = false;
  while (ok && !saw_close) {
    {
      std::unique_lock lock(mutex_);
      cv_work_.wait(lock, [&] { return !queue_.empty() || (closing_ && queue_.empty()); });
      if (queue_.empty()) break;  // closing with nothing left (failure path)
      batch.clear();
      std::size_t bytes = 0;
      while (!queue_.empty() && bytes < kFlushThreshold) {
        bytes += queue_.front().bytes.size();
        queued_bytes_ -= queue_.front().bytes.size();
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      cv_space_.notify_all();
    }
    int open_frame = -1;
    out.clear();
    for (auto& entry : batch) {
      if (entry.kind == Outgoing::Kind::Close) saw_close = true;
      if (!write_entry(entry, out, open_frame)) {
        ok = false;
        break;
      }
    }
    if (ok && open_frame >= 0) (void)proto::finish_batch(out, tx_batch_start_, params_.batch_size);
    if (ok) ok = flush(out);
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

bool Link::flush(proto::Bytes& out) {
  if (out.empty()) return true;
  const bool ok = socket_.write_all(out);
  out.clear();
  last_tx_ns_.store(now_ns());
  return ok;
}

// Appends one queued entry to `out`, which holds finished batches and possibly
// one open batch (open_frame >= 0: its reliability) at its end.
bool Link::write_entry(Outgoing& entry, proto::Bytes& out, int& open_frame) {
  std::size_t& batch_start = tx_batch_start_;
  const std::size_t max_batch = params_.batch_size;
  const std::uint64_t mask = params_.sn_bits >= 64 ? ~0ull : (1ull << params_.sn_bits) - 1;
  auto close_open = [&] {
    if (open_frame >= 0) {
      (void)proto::finish_batch(out, batch_start, max_batch);
      open_frame = -1;
    }
  };
  if (entry.kind != Outgoing::Kind::Network) {
    close_open();
    const auto start = proto::begin_batch(out);
    proto::TransportMessage msg = proto::KeepAlive{};
    if (entry.kind == Outgoing::Kind::Close) msg = proto::Close{entry.reason, true};
    (void)proto::encode(msg, out);
    (void)proto::finish_batch(out, start, max_batch);
    return true;
  }
  const int r = entry.reliable ? 1 : 0;
  const std::size_t size = entry.bytes.size();
  if (open_frame == r && (out.size() - batch_start - proto::kBatchLengthSize) + size <= max_batch) {
    out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
    return true;
  }
  close_open();
  if (out.size() >= kFlushThreshold && !flush(out)) return false;
  if (size + kHeaderRoom <= max_batch) {
    batch_start = proto::begin_batch(out);
    (void)proto::encode_frame_header(entry.reliable, tx_sn_[r], std::nullopt, out);
    tx_sn_[r] = (tx_sn_[r] + 1) & mask;
    out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
    open_frame = r;
    return true;
  }
  // Larger than a batch: consecutive FRAGMENTs sharing the frame SN counter.
  std::size_t done = 0;
  while (done < size) {
    const std::size_t chunk = std::min(size - done, max_batch - kHeaderRoom);
    const auto start = proto::begin_batch(out);
    proto::Fragment header;
    header.reliable = entry.reliable;
    header.more = done + chunk < size;
    header.sn = tx_sn_[r];
    tx_sn_[r] = (tx_sn_[r] + 1) & mask;
    (void)proto::encode_fragment_header(header, out);
    out.insert(out.end(), entry.bytes.begin() + static_cast<std::ptrdiff_t>(done),
               entry.bytes.begin() + static_cast<std::ptrdiff_t>(done + chunk));
    (void)proto::finish_batch(out, start, max_batch);
    done += chunk;
    if (out.size() >= kFlushThreshold && !flush(out)) return false;
  }
  return true;
}

}  // namespace zenoh::transport
