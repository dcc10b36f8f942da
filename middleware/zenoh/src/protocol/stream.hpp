#pragma once
// TCP stream framing: each batch is preceded by its length as 2 bytes little-endian.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/core.hpp"
#include "protocol/result.hpp"

namespace zenoh::proto {

inline constexpr std::size_t kBatchLengthSize = 2;
inline constexpr std::size_t kMaxBatchSize = 65535;

// Starts a batch at the end of `out` by reserving its length prefix; returns the prefix position.
std::size_t begin_batch(Bytes& out);

// Writes the prefix for everything appended since `start`. On a stream the prefix counts
// inside the agreed batch size, so the batch must satisfy prefix + body <= `batch_size`.
// Fails with EncodeLimit when the batch is empty or breaks that bound (`out` is then left
// as it was before begin_batch).
Status finish_batch(Bytes& out, std::size_t start, std::size_t batch_size = kMaxBatchSize);

// The largest batch body a stream link with this agreed batch size may carry.
constexpr std::size_t max_batch_body(std::size_t batch_size) {
  return batch_size > kBatchLengthSize ? batch_size - kBatchLengthSize : 0;
}

struct BatchSlice {
  ByteView batch;        // the batch bytes without the prefix
  std::size_t consumed;  // prefix + batch
};

// Cuts one batch off the front of `stream`. nullopt: more bytes are needed.
// A zero length, or one above `max_batch`, fails with BadBatchLength. Reading is lenient:
// a body of up to the whole agreed batch size is accepted.
Result<std::optional<BatchSlice>> cut_batch(ByteView stream, std::size_t max_batch = kMaxBatchSize);

// Accumulates bytes read from a socket and hands out whole batches.
class BatchReader {
 public:
  explicit BatchReader(std::size_t max_batch = kMaxBatchSize) : max_batch_(max_batch) {}

  void set_max_batch(std::size_t max_batch) noexcept { max_batch_ = max_batch; }

  // Space for a socket read of up to `n` bytes; call commit() with what was read.
  std::span<std::uint8_t> prepare(std::size_t n);
  void commit(std::size_t n);
  void append(ByteView data);

  // The next complete batch, nullopt if incomplete. The view stays valid until the next
  // call to prepare(), append() or next(). After an error the stream cannot be resynced.
  Result<std::optional<ByteView>> next();

  std::size_t buffered() const noexcept { return buffer_.size() - read_pos_; }

 private:
  void compact();

  Bytes buffer_;
  std::size_t read_pos_ = 0;
  std::size_t prepared_base_ = 0;
  std::size_t max_batch_;
};

}  // namespace zenoh::proto
