/*
 * Implements the wire primitives. Reader methods pull bytes, little-endian u16s, varints and
 * length-prefixed slices off a span, and free writers append the same encodings to a Bytes buffer.
 * Each read checks the remaining length first and fails with Truncated or Overflow before it moves
 * past a partial field. Varints carry 7 bits per byte, with the high bit meaning "more", up to
 * nine bytes. The decoder in zint and the encoders encode_zint and zint_size follow the same
 * nine-byte rule.
 */
#include "protocol/primitives.hpp"

#include <array>

namespace zenoh::proto {

Result<std::uint8_t> Reader::u8(const char* what) noexcept {
  if (pos_ >= data_.size()) return error(ErrorKind::Truncated, what);
  return data_[pos_++];
}

Result<std::uint8_t> Reader::peek(const char* what) const noexcept {
  if (pos_ >= data_.size()) return error(ErrorKind::Truncated, what);
  return data_[pos_];
}

Result<std::uint16_t> Reader::u16_le(const char* what) noexcept {
  if (remaining() < 2) return error(ErrorKind::Truncated, what);
  const auto v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

// Joins little-endian 7-bit groups: bytes 0xAC 0x02 give 0x2C | (0x02 << 7) = 300. Errors report
// the offset of the varint's first byte, not the byte where the input ran out.
Result<std::uint64_t> Reader::zint(const char* what) noexcept {
  const std::size_t start = offset();
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kMaxVarintSize - 1; ++i) {
    if (pos_ >= data_.size()) return Error{ErrorKind::Truncated, what, start};
    const std::uint8_t b = data_[pos_++];
    value |= static_cast<std::uint64_t>(b & 0x7f) << (7 * i);
    if ((b & 0x80) == 0) return value;
  }
  // Ninth byte: all 8 bits are payload, so a u64 never needs more.
  if (pos_ >= data_.size()) return Error{ErrorKind::Truncated, what, start};
  value |= static_cast<std::uint64_t>(data_[pos_++]) << 56;
  return value;
}

Result<ByteView> Reader::take(std::size_t n, const char* what) noexcept {
  if (n > remaining()) return error(ErrorKind::Truncated, what);
  ByteView v = data_.subspan(pos_, n);
  pos_ += n;
  return v;
}

// The length is checked against max_len before availability, so an oversized length reports
// Overflow rather than Truncated. Both errors point at the length prefix.
Result<ByteView> Reader::zslice(const char* what, std::uint64_t max_len) noexcept {
  const std::size_t start = offset();
  ZP_TRY(std::uint64_t len, zint(what));
  if (len > max_len) return Error{ErrorKind::Overflow, what, start};
  if (len > remaining()) return Error{ErrorKind::Truncated, what, start};
  return take(static_cast<std::size_t>(len), what);
}

// Consumes everything left and returns a view into the same underlying span.
ByteView Reader::rest() noexcept {
  ByteView v = data_.subspan(pos_);
  pos_ = data_.size();
  return v;
}

// Counts bytes the way encode_zint writes them, one per 7-bit group and capped at kMaxVarintSize.
// For example, 300 needs 2 bytes, and any value with bit 63 set needs 9.
std::size_t zint_size(std::uint64_t v) noexcept {
  std::size_t n = 1;
  while (v >= 0x80 && n < kMaxVarintSize) {
    v >>= 7;
    ++n;
  }
  return n;
}

void put_u8(Bytes& out, std::uint8_t v) { out.push_back(v); }

void put_u16_le(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// At most eight bytes carry a continuation bit, so the last byte is written whole, just as zint
// reads a ninth byte.
std::size_t encode_zint(std::uint64_t v, std::uint8_t* buf) noexcept {
  std::size_t n = 0;
  while (v >= 0x80 && n < kMaxVarintSize - 1) {
    buf[n++] = static_cast<std::uint8_t>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  buf[n++] = static_cast<std::uint8_t>(v);  // fits: after 8 groups at most 8 bits are left
  return n;
}

void put_zint(Bytes& out, std::uint64_t v) {
  // Encodes into a stack buffer first, then appends only the n bytes that were used.
  std::array<std::uint8_t, kMaxVarintSize> buf{};
  const std::size_t n = encode_zint(v, buf.data());
  out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
}

void put_raw(Bytes& out, ByteView bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// The limit is checked before anything is appended, so on EncodeLimit `out` is untouched. The
// offset is 0 because an encoder has no input position.
Status put_zslice(Bytes& out, ByteView bytes, std::uint64_t max_len, const char* what) {
  if (bytes.size() > max_len) return Error{ErrorKind::EncodeLimit, what, 0};
  put_zint(out, bytes.size());
  put_raw(out, bytes);
  return {};
}

}  // namespace zenoh::proto
