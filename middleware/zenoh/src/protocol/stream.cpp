/*
 * Frames batches on a byte stream, each preceded by a 2-byte little-endian length. A writer calls
 * begin_batch, appends the body, then calls finish_batch to patch the prefix. A reader either
 * applies cut_batch to a span or feeds socket bytes into BatchReader, which buffers them and
 * returns one complete batch per next() call.
 */
#include "protocol/stream.hpp"

#include <algorithm>

namespace zenoh::proto {

std::size_t begin_batch(Bytes& out) {
  const std::size_t start = out.size();
  out.push_back(0);
  out.push_back(0);
  return start;
}

Status finish_batch(Bytes& out, std::size_t start, std::size_t batch_size) {
  // The length excludes the prefix. With batch_size 2048 the body may hold at most 2046 bytes, and
  // the kMaxBatchSize cap keeps len within two bytes.
  const std::size_t len = out.size() - start - kBatchLengthSize;
  if (len == 0 || len > std::min(max_batch_body(batch_size), kMaxBatchSize)) {
    // Removes the prefix and the body. The error's offset field carries the rejected length.
    out.resize(start);
    return Error{ErrorKind::EncodeLimit, "batch length", len};
  }
  out[start] = static_cast<std::uint8_t>(len & 0xff);
  out[start + 1] = static_cast<std::uint8_t>(len >> 8);
  return {};
}

Result<std::optional<BatchSlice>> cut_batch(ByteView stream, std::size_t max_batch) {
  if (stream.size() < kBatchLengthSize) return std::optional<BatchSlice>{};
  const std::size_t len = static_cast<std::size_t>(stream[0]) | (static_cast<std::size_t>(stream[1]) << 8);
  // The bound here applies to the body alone, so reading accepts 2 bytes more than finish_batch
  // would write.
  if (len == 0 || len > max_batch) return Error{ErrorKind::BadBatchLength, "batch length", 0};
  // The body is incomplete, so nothing is consumed and the caller must supply more bytes.
  if (stream.size() - kBatchLengthSize < len) return std::optional<BatchSlice>{};
  return std::optional<BatchSlice>{BatchSlice{stream.subspan(kBatchLengthSize, len), kBatchLengthSize + len}};
}

void BatchReader::compact() {
  // Moving consumed bytes to the front invalidates views from next(), which is why only prepare()
  // and append() call this.
  if (read_pos_ == 0) return;
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(read_pos_));
  read_pos_ = 0;
}

std::span<std::uint8_t> BatchReader::prepare(std::size_t n) {
  compact();
  prepared_base_ = buffer_.size();
  buffer_.resize(prepared_base_ + n);
  return {buffer_.data() + prepared_base_, n};
}

void BatchReader::commit(std::size_t n) {
  // Trims the zero-filled region from prepare() down to the n bytes actually read, clamping n to
  // what was prepared. It relies on prepared_base_ from the matching prepare().
  buffer_.resize(prepared_base_ + std::min(n, buffer_.size() - prepared_base_));
}

void BatchReader::append(ByteView data) {
  compact();
  buffer_.insert(buffer_.end(), data.begin(), data.end());
}

Result<std::optional<ByteView>> BatchReader::next() {
  // A view handed out before stays valid until here; only now may the bytes move.
  if (read_pos_ > 0 && read_pos_ == buffer_.size()) {
    buffer_.clear();
    read_pos_ = 0;
  }
  ByteView pending(buffer_.data() + read_pos_, buffer_.size() - read_pos_);
  auto cut = cut_batch(pending, max_batch_);
  if (!cut.ok()) {
    Error e = cut.error();
    // The offset is relative to the current buffer start, which shifts after each compaction, not
    // to the whole stream.
    e.offset = read_pos_;
    return e;
  }
  if (!*cut) return std::optional<ByteView>{};
  read_pos_ += (*cut)->consumed;
  return std::optional<ByteView>{(*cut)->batch};
}

}  // namespace zenoh::proto
