// Every batch the layer writes on a stream link keeps its 2-byte length inside the agreed batch
// size: 2 + N <= batch size. zenoh-pico reads the length and the body into one buffer of
// exactly that size, so a longer batch never completes there and the session dies with it.
// A raw peer agrees a size, cuts the stream by that strict rule with its own code (not the
// layer's lenient reader), reassembles fragments itself, and checks that every message arrives
// whole and in order, that fragments fill a batch up to the bound and that packed frames are
// closed only when the next message would not fit.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/codec.hpp"
#include "protocol/primitives.hpp"
#include "raw_peer.hpp"
#include "test_support.hpp"
#include "transport/tcp_socket.hpp"

namespace {

namespace proto = zenoh::proto;
using zenoh::transport::Socket;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kPrefix = 2;  // the batch length in front of every batch
constexpr std::size_t kLargestBatch = 65535;
constexpr auto kRowTime = std::chrono::seconds(10);  // generous: rows take milliseconds
const std::string kDataKey = "batch/data";
constexpr std::uint32_t kSyncRequest = 7;

int next_port() {
  static int port = 18647;
  return port++;
}

proto::WireExpr key(const std::string& suffix) { return proto::WireExpr{0, suffix, proto::Mapping::Receiver}; }

/// Payload bytes that tell their message and their offset apart, so a lost,
/// repeated or shifted piece shows: each 8-byte word is its index mixed with the seed.
std::vector<std::uint8_t> payload(std::size_t size, std::size_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t word = 0; word * 8 < size; ++word) {
    std::uint64_t v = (word + 1) * 0x9e3779b97f4a7c15ull ^ (seed + 1) * 0xbf58476d1ce4e5b9ull;
    v ^= v >> 31;
    std::memcpy(bytes.data() + word * 8, &v, std::min<std::size_t>(8, size - word * 8));
  }
  return bytes;
}

/// Cuts batches off a socket by the strict rule. A batch that breaks it is
/// counted and still read, so a row reports every offender instead of stalling.
class StrictStream {
 public:
  explicit StrictStream(const Socket& socket) : socket_(socket) {}

  /// The bound in force: the size proposed until the handshake agreed one.
  void set_batch_size(std::size_t batch_size) { batch_size_ = batch_size; }
  std::size_t batch_size() const { return batch_size_; }

  /// The next batch body, valid until the next call; nullopt when the stream
  /// ended or the deadline passed.
  std::optional<proto::ByteView> next(Clock::time_point deadline) {
    if (!fill(kPrefix, deadline)) return std::nullopt;
    const std::size_t n = buffer_[begin_] | (std::size_t{buffer_[begin_ + 1]} << 8);
    if (n == 0 || kPrefix + n > batch_size_) {
      if (offences_++ == 0)
        first_offence_ =
            "a batch of 2 + " + std::to_string(n) + " bytes with batch size " + std::to_string(batch_size_);
    }
    if (!fill(kPrefix + n, deadline)) return std::nullopt;
    const proto::ByteView body(buffer_.data() + begin_ + kPrefix, n);
    begin_ += kPrefix + n;
    return body;
  }

  std::size_t offences() const { return offences_; }
  const std::string& first_offence() const { return first_offence_; }

 private:
  static constexpr std::size_t kReadSize = 256u << 10;

  bool fill(std::size_t need, Clock::time_point deadline) {
    while (end_ - begin_ < need) {
      if (buffer_.size() - end_ < kReadSize) {
        // Room for a whole read behind what is left of the last one.
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
        end_ -= begin_;
        begin_ = 0;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      const long n = socket_.read_some(std::span<std::uint8_t>(buffer_.data() + end_, kReadSize), left);
      if (n <= 0) return false;
      end_ += static_cast<std::size_t>(n);
    }
    return true;
  }

  const Socket& socket_;
  std::size_t batch_size_ = kLargestBatch;
  // A whole read fits behind the largest batch still being cut.
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kReadSize + kPrefix + kLargestBatch);
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t offences_ = 0;
  std::string first_offence_;
};

/// One put on the data key as it arrived.
struct Received {
  std::vector<std::uint8_t> payload;
  std::size_t wire_size = 0;  // the encoded network message
  bool fragmented = false;
  bool reliable = true;
  std::uint64_t sn = 0;  // of its frame, or of its first fragment
};

/// A batch holding a frame with data in it.
struct DataFrame {
  std::size_t body = 0;            // the batch body N
  std::size_t header = 0;          // the frame header's bytes
  std::vector<std::size_t> sizes;  // each network message's encoded size
  std::size_t first_message = 0;   // index of its first data message in `received`
};

/// The remote end of one session with the layer, driven by hand.
class StrictPeer {
 public:
  explicit StrictPeer(Socket socket) : socket_(std::move(socket)), stream_(socket_) {}

  /// Connects to the listening layer proposing `batch_size`; the layer must agree it.
  bool open_as_connector(std::uint16_t batch_size) {
    stream_.set_batch_size(batch_size);
    batch_size_ = batch_size;
    if (!send(qz_test::RawPeer::init_syn(proto::WhatAmI::Client, batch_size))) return false;
    auto ack = handshake_message();
    if (!ack || !std::holds_alternative<proto::Init>(*ack)) return false;
    const auto& init = std::get<proto::Init>(*ack);
    if (!init.ack || init.effective_sizes().batch_size != batch_size) return false;
    markers_ = init.patch.value_or(0) >= 1;
    proto::Open open;
    open.lease_ms = 10'000;
    open.cookie = init.cookie;
    if (!send(open)) return false;
    auto open_ack = handshake_message();
    return open_ack && std::holds_alternative<proto::Open>(*open_ack);
  }

  /// Answers the connecting layer, which proposes the largest size, with `batch_size`.
  bool open_as_acceptor(std::uint16_t batch_size) {
    auto syn = handshake_message();
    if (!syn || !std::holds_alternative<proto::Init>(*syn) || std::get<proto::Init>(*syn).ack) return false;
    const auto& init = std::get<proto::Init>(*syn);
    if (init.effective_sizes().batch_size <= batch_size) return false;  // the layer's side must be the larger
    proto::Init ack = qz_test::RawPeer::init_syn(proto::WhatAmI::Router, batch_size);
    ack.ack = true;
    ack.cookie = {1, 2, 3, 4, 5, 6, 7, 8};
    markers_ = init.patch.value_or(0) >= 1 && ack.patch.value_or(0) >= 1;
    stream_.set_batch_size(batch_size);
    batch_size_ = batch_size;
    if (!send(ack)) return false;
    auto open = handshake_message();
    if (!open || !std::holds_alternative<proto::Open>(*open) || std::get<proto::Open>(*open).cookie != ack.cookie)
      return false;
    proto::Open open_ack;
    open_ack.ack = true;
    open_ack.lease_ms = 10'000;
    return send(open_ack);
  }

  /// Subscribes to the data key and waits until the layer has answered a query
  /// sent after it: the subscription is then in place.
  bool subscribe() {
    proto::Declare sub;
    sub.body = proto::DeclareSubscriber{1, key("batch/**")};
    proto::Request sync;
    sync.id = kSyncRequest;
    sync.key = key("batch/sync");
    proto::Frame frame;
    frame.sn = tx_sn_++;
    frame.messages = {sub, sync};
    return send(frame) && pump([&] { return synced_; });
  }

  /// Reads and checks batches until `done` holds; false when the deadline
  /// passed or the stream ended first.
  bool pump(const std::function<bool()>& done, Clock::time_point deadline = Clock::now() + kRowTime) {
    while (!done()) {
      auto body = stream_.next(deadline);
      if (!body) return false;
      take_batch(*body);
    }
    return true;
  }

  std::size_t batch_size() const { return batch_size_; }
  std::size_t max_body() const { return batch_size_ - kPrefix; }
  const StrictStream& stream() const { return stream_; }
  const std::vector<Received>& received() const { return received_; }
  const std::vector<DataFrame>& frames() const { return frames_; }
  /// What broke the protocol besides the batch length: how often, and the first few.
  std::size_t fault_count() const { return fault_count_; }
  std::string first_faults() const {
    std::string text;
    for (const auto& f : faults_) text += "\n  " + f;
    return text;
  }
  int fd() const { return socket_.fd(); }

 private:
  bool send(const proto::TransportMessage& msg) {
    proto::Bytes out;
    const auto start = proto::begin_batch(out);
    return proto::encode(msg, out).ok() && proto::finish_batch(out, start, batch_size_).ok() && socket_.write_all(out);
  }

  std::optional<proto::TransportMessage> handshake_message() {
    auto body = stream_.next(Clock::now() + kRowTime);
    if (!body) return std::nullopt;
    std::vector<proto::TransportMessage> msgs;
    if (!proto::decode_batch(*body, msgs).ok() || msgs.size() != 1) return std::nullopt;
    return std::move(msgs.front());
  }

  void fault(std::string what) {
    if (fault_count_++ < 3) faults_.push_back(std::move(what));
  }

  /// Frames and fragments of one reliability share one SN counter, each one up by one.
  void check_sn(bool reliable, std::uint64_t sn) {
    auto& expected = next_sn_[reliable ? 1 : 0];
    if (expected && sn != *expected)
      fault("SN " + std::to_string(sn) + " where " + std::to_string(*expected) + " was next");
    expected = (sn + 1) & 0xffffffffu;
  }

  void take_batch(proto::ByteView body) {
    std::vector<proto::TransportMessage> msgs;
    if (!proto::decode_batch(body, msgs).ok()) {
      fault("a batch of " + std::to_string(body.size()) + " bytes does not decode");
      return;
    }
    for (auto& msg : msgs) {
      if (auto* frame = std::get_if<proto::Frame>(&msg)) {
        take_frame(body.size(), msgs.size() == 1, std::move(*frame));
      } else if (auto* frag = std::get_if<proto::Fragment>(&msg)) {
        take_fragment(body.size(), std::move(*frag));
      } else if (std::holds_alternative<proto::Close>(msg)) {
        fault("the layer closed the session");
      }
    }
  }

  void take_frame(std::size_t body, bool alone, proto::Frame&& frame) {
    check_sn(frame.reliable, frame.sn);
    if (partial_) fault("a frame in the middle of a fragmented message");
    DataFrame seen;
    seen.body = body;
    seen.first_message = received_.size();
    proto::Bytes scratch;
    (void)proto::encode_frame_header(frame.reliable, frame.sn, frame.qos, scratch);
    seen.header = scratch.size();
    bool data = false;
    for (auto& net : frame.messages) {
      scratch.clear();
      (void)proto::encode(net, scratch);
      seen.sizes.push_back(scratch.size());
      if (auto* fin = std::get_if<proto::ResponseFinal>(&net); fin && fin->request_id == kSyncRequest) synced_ = true;
      data = take_data(std::move(net), scratch.size(), false, frame.reliable, frame.sn) || data;
    }
    if (data && alone) frames_.push_back(std::move(seen));
  }

  void take_fragment(std::size_t body, proto::Fragment&& frag) {
    check_sn(frag.reliable, frag.sn);
    if (frag.more && kPrefix + body != batch_size_)
      fault("a fragment with more to come fills 2 + " + std::to_string(body) + " of " + std::to_string(batch_size_) +
            " bytes");
    if (markers_ && frag.first == partial_.has_value()) fault("the First marker is missing or out of place");
    if (!partial_) {
      partial_.emplace();
      partial_sn_ = frag.sn;
    }
    partial_->insert(partial_->end(), frag.chunk.begin(), frag.chunk.end());
    if (frag.more) return;
    proto::Bytes whole = std::move(*partial_);
    partial_.reset();
    auto net = proto::decode_network_message(whole);
    if (!net.ok()) {
      fault("a reassembled message of " + std::to_string(whole.size()) + " bytes does not decode");
      return;
    }
    if (!take_data(std::move(net).value(), whole.size(), true, frag.reliable, partial_sn_))
      fault("a fragmented message that is no put on the data key");
    // Fragments are for what does not fit one frame.
    proto::Bytes frame_header;
    (void)proto::encode_frame_header(frag.reliable, partial_sn_, std::nullopt, frame_header);
    if (frame_header.size() + whole.size() <= max_body())
      fault("a message of " + std::to_string(whole.size()) + " bytes came in fragments, though it fits one frame");
  }

  bool take_data(proto::NetworkMessage&& net, std::size_t size, bool fragmented, bool reliable, std::uint64_t sn) {
    auto* push = std::get_if<proto::Push>(&net);
    if (push == nullptr || push->key.suffix != kDataKey) return false;
    auto* put = std::get_if<proto::Put>(&push->body);
    if (put == nullptr) return false;
    received_.push_back(Received{std::move(put->payload), size, fragmented, reliable, sn});
    return true;
  }

  Socket socket_;
  StrictStream stream_;
  std::size_t batch_size_ = kLargestBatch;
  bool markers_ = false;  // the agreed patch level marks each message's first fragment
  std::uint64_t tx_sn_ = 0;
  std::optional<std::uint64_t> next_sn_[2];
  std::optional<proto::Bytes> partial_;
  std::uint64_t partial_sn_ = 0;
  bool synced_ = false;
  std::vector<Received> received_;
  std::vector<DataFrame> frames_;
  std::size_t fault_count_ = 0;
  std::vector<std::string> faults_;
};

/// What a put on the data key costs on the wire, learnt from a probe: a fixed
/// part plus the payload and its varint length, in a frame whose header the
/// probe's frame shows.
struct Sizing {
  std::size_t fixed = 0;
  std::size_t header = 0;  // of the frame after the probe's

  std::size_t message(std::size_t payload_size) const { return fixed + payload_size + proto::zint_size(payload_size); }
  std::optional<std::size_t> payload_for(std::size_t message_size) const {
    for (std::size_t p = message_size > fixed + 9 ? message_size - fixed - 9 : 0; p + fixed <= message_size; ++p)
      if (message(p) == message_size) return p;
    return std::nullopt;
  }
};

enum class Role { LayerListens, LayerConnects };

enum class Shape {
  FrameEdge,  // one message whose single frame would be `arg` bytes off the largest body
  Payload,    // one message of `arg` payload bytes
  Burst,      // frames packed full of messages of about `arg` payload bytes
};

struct Row {
  const char* name;
  Role role;
  std::uint16_t batch_size;
  Shape shape;
  long arg;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class BatchBound : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    const Row& row = GetParam();
    const int port = next_port();
    zenoh::detail::Endpoint ep;
    ep.host = "127.0.0.1";
    ep.port = static_cast<std::uint16_t>(port);
    if (row.role == Role::LayerListens) {
      layer_.emplace(qz_test::open_session(qz_test::listen_config(port, "peer")));
      std::string error;
      peer_.emplace(zenoh::transport::connect_tcp(ep, std::chrono::seconds(2), error));
      ASSERT_TRUE(peer_->open_as_connector(row.batch_size)) << "handshake with the listening layer failed";
    } else {
      std::string error;
      auto listener = zenoh::transport::Listener::bind(ep, error);
      ASSERT_TRUE(listener.valid()) << error;
      std::optional<zenoh::Session> opened;
      std::thread opener([&] {
        try {
          opened.emplace(qz_test::open_session(qz_test::connect_config(port, "client")));
        } catch (const std::exception&) {
          listener.shutdown();
        }
      });
      peer_.emplace(listener.accept());
      const bool ok = peer_->open_as_acceptor(row.batch_size);
      opener.join();
      layer_ = std::move(opened);
      ASSERT_TRUE(ok && layer_) << "handshake with the connecting layer failed";
    }
    ASSERT_TRUE(peer_->subscribe()) << "the layer did not take the subscription";
  }

  void TearDown() override {
    layer_.reset();  // first: a connecting layer would otherwise dial the listener again
    peer_.reset();
  }

  void put(std::size_t size) {
    expected_.push_back(payload(size, expected_.size()));
    zenoh::Session::PutOptions options;
    options.congestion_control = Z_CONGESTION_CONTROL_DROP;
    layer_->put(zenoh::KeyExpr(kDataKey), zenoh::Bytes(std::vector<std::uint8_t>(expected_.back())),
                std::move(options));
  }

  bool all_arrived() {
    return peer_->pump([&] { return peer_->received().size() >= expected_.size(); });
  }

  /// A small put whose frame tells what later puts cost.
  Sizing probe() {
    put(1);
    Sizing sizing;
    if (!all_arrived() || peer_->frames().empty()) return sizing;
    const Received& got = peer_->received().front();
    sizing.fixed = got.wire_size - 1 - proto::zint_size(1);
    proto::Bytes next_header;
    (void)proto::encode_frame_header(got.reliable, (got.sn + 1) & 0xffffffffu, std::nullopt, next_header);
    sizing.header = next_header.size();
    return sizing;
  }

  /// Payload sizes that fill `frames` frames exactly to the bound with messages
  /// of about `target` payload bytes, then one more: (k - 1) equal messages
  /// and one that takes the rest of each frame.
  std::vector<std::size_t> burst_plan(const Sizing& sizing, std::size_t target, int frames) {
    const std::size_t room = peer_->max_body() - sizing.header;
    for (std::size_t m = sizing.message(target); m > sizing.message(0); --m) {
      const std::size_t k = room / m;
      const std::size_t last = room - (k - 1) * m;
      const auto p = sizing.payload_for(m);
      const auto p_last = sizing.payload_for(last);
      if (k < 2 || !p || !p_last) continue;
      std::vector<std::size_t> plan;
      for (int f = 0; f < frames; ++f) {
        plan.insert(plan.end(), k - 1, *p);
        plan.push_back(*p_last);
      }
      plan.push_back(*p);
      return plan;
    }
    return {};
  }

  /// A message the layer's writer is still busy with when the burst is queued,
  /// so the burst is packed as a whole: more than the layer's socket and ours
  /// can hold while we do not read, with our receive buffer kept small. The
  /// burst stays below what the writer takes in one round (256 KiB), so no
  /// frame ends at a round's end either.
  std::size_t blocker_size() {
    int small = 64 << 10;
    ::setsockopt(peer_->fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    int rcvbuf = 0;
    socklen_t len = sizeof rcvbuf;
    ::getsockopt(peer_->fd(), SOL_SOCKET, SO_RCVBUF, &rcvbuf, &len);
    // The kernel grows a socket's send buffer up to the last of these three.
    std::size_t low = 0;
    std::size_t initial = 0;
    std::size_t send_max = 0;
    if (!(std::ifstream("/proc/sys/net/ipv4/tcp_wmem") >> low >> initial >> send_max)) send_max = 8u << 20;
    return send_max + 2 * static_cast<std::size_t>(rcvbuf) + (256u << 10);
  }

  std::optional<zenoh::Session> layer_;
  std::optional<StrictPeer> peer_;
  std::vector<std::vector<std::uint8_t>> expected_;
};

TEST_P(BatchBound, EveryBatchFitsAndEveryMessageArrivesWhole) {
  const Row& row = GetParam();
  const Sizing sizing = probe();
  ASSERT_EQ(peer_->received().size(), 1u) << "the probe did not arrive";
  std::size_t burst_from = 0;
  switch (row.shape) {
    case Shape::FrameEdge: {
      const auto m = static_cast<std::size_t>(static_cast<long>(peer_->max_body() - sizing.header) + row.arg);
      const auto p = sizing.payload_for(m);
      ASSERT_TRUE(p.has_value()) << "no payload makes a message of " << m << " bytes";
      put(*p);
      break;
    }
    case Shape::Payload: put(static_cast<std::size_t>(row.arg)); break;
    case Shape::Burst: {
      const auto plan = burst_plan(sizing, static_cast<std::size_t>(row.arg), 3);
      ASSERT_FALSE(plan.empty()) << "no message sizes fill a frame exactly";
      put(blocker_size());
      burst_from = expected_.size();
      for (std::size_t p : plan) put(p);
      break;
    }
  }
  const bool complete = all_arrived();

  EXPECT_EQ(peer_->stream().offences(), 0u) << "first: " << peer_->stream().first_offence();
  EXPECT_EQ(peer_->fault_count(), 0u) << "first:" << peer_->first_faults();
  ASSERT_TRUE(complete) << peer_->received().size() << " of " << expected_.size() << " messages arrived";
  const auto& got = peer_->received();
  ASSERT_EQ(got.size(), expected_.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(got[i].payload == expected_[i])
        << "message " << i << " (" << expected_[i].size() << " bytes) arrived as " << got[i].payload.size() << " bytes";

  if (row.shape == Shape::FrameEdge && row.arg <= 0) {
    // It fits one frame: it goes in one, up to exactly the bound.
    ASSERT_FALSE(got.back().fragmented) << "it came in fragments";
    const DataFrame& frame = peer_->frames().back();
    if (frame.header == sizing.header) {
      EXPECT_EQ(frame.body, static_cast<std::size_t>(static_cast<long>(peer_->max_body()) + row.arg));
    }
  }
  if (row.shape == Shape::Burst) {
    // Closed only when the next message would not fit; with the planned sizes
    // that is exactly at the bound.
    std::size_t full = 0;
    const auto& frames = peer_->frames();
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      if (frames[i].first_message < burst_from) continue;
      EXPECT_GT(frames[i].body + frames[i + 1].sizes.front(), peer_->max_body())
          << "frame " << i << " of " << frames[i].body << " bytes was closed with room for the next message";
      if (frames[i].header != sizing.header) continue;  // its SN took another varint length
      EXPECT_EQ(frames[i].body, peer_->max_body()) << "frame " << i;
      ++full;
    }
    EXPECT_GE(full, 1u) << "no frame was packed full";
  }
}

constexpr auto kListens = Role::LayerListens;
constexpr auto kConnects = Role::LayerConnects;

INSTANTIATE_TEST_SUITE_P(Rows, BatchBound,
                         ::testing::Values(
                             // The smallest size either side accepts.
                             Row{"B64JustBelow", kListens, 64, Shape::FrameEdge, -1},
                             Row{"B64Exactly", kListens, 64, Shape::FrameEdge, 0},
                             Row{"B64OneOver", kListens, 64, Shape::FrameEdge, 1},
                             Row{"B64SeveralBatches", kListens, 64, Shape::Payload, 300},
                             Row{"B64OneMiB", kListens, 64, Shape::Payload, 1 << 20},
                             Row{"B64Burst", kListens, 64, Shape::Burst, 4},
                             // zenoh-pico's size.
                             Row{"B2048JustBelow", kListens, 2048, Shape::FrameEdge, -1},
                             Row{"B2048Exactly", kListens, 2048, Shape::FrameEdge, 0},
                             Row{"B2048OneOver", kListens, 2048, Shape::FrameEdge, 1},
                             Row{"B2048SeveralBatches", kListens, 2048, Shape::Payload, 5L * 2048},
                             Row{"B2048OneMiB", kListens, 2048, Shape::Payload, 1 << 20},
                             Row{"B2048Burst", kListens, 2048, Shape::Burst, 100},
                             // The largest.
                             Row{"B65535JustBelow", kListens, 65535, Shape::FrameEdge, -1},
                             Row{"B65535Exactly", kListens, 65535, Shape::FrameEdge, 0},
                             Row{"B65535OneOver", kListens, 65535, Shape::FrameEdge, 1},
                             Row{"B65535SeveralBatches", kListens, 65535, Shape::Payload, 3L * 65535},
                             Row{"B65535OneMiB", kListens, 65535, Shape::Payload, 1 << 20},
                             Row{"B65535Burst", kListens, 65535, Shape::Burst, 1000},
                             // The layer connects and proposes the largest size; the listener agrees a smaller one.
                             Row{"ConnectingB2048OneOver", kConnects, 2048, Shape::FrameEdge, 1},
                             Row{"ConnectingB2048OneMiB", kConnects, 2048, Shape::Payload, 1 << 20},
                             // Larger than the send queue's cap, under congestion control drop, on an idle link.
                             Row{"B2048NineMiBUnderDrop", kListens, 2048, Shape::Payload, 9 << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
