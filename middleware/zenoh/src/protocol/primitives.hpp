#pragma once
// Wire primitives: a bounds-checked reader over a byte span and appending writers.
// Internal to the codec.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "protocol/core.hpp"
#include "protocol/result.hpp"

// Evaluates a Result-returning expression; on error returns that error from the caller.
#define ZP_CAT_(a, b) a##b
#define ZP_CAT(a, b) ZP_CAT_(a, b)
#define ZP_TRY(lhs, expr)                                                        \
  auto ZP_CAT(zp_try_, __LINE__) = (expr);                                       \
  if (!ZP_CAT(zp_try_, __LINE__).ok()) return ZP_CAT(zp_try_, __LINE__).error(); \
  lhs = std::move(*ZP_CAT(zp_try_, __LINE__))
#define ZP_CHECK(expr)                             \
  do {                                             \
    auto zp_check_ = (expr);                       \
    if (!zp_check_.ok()) return zp_check_.error(); \
  } while (false)

namespace zenoh::proto {

// Longest varint for a u64: 8 bytes of 7 bits, then a 9th byte carrying the last 8 bits.
inline constexpr std::size_t kMaxVarintSize = 9;

class Reader {
 public:
  explicit Reader(ByteView data, std::size_t base_offset = 0) noexcept : data_(data), base_(base_offset) {}

  std::size_t remaining() const noexcept { return data_.size() - pos_; }
  bool empty() const noexcept { return pos_ == data_.size(); }
  // Offset of the next byte, counted from the start of the outermost decoded span.
  std::size_t offset() const noexcept { return base_ + pos_; }

  // Errors carry the offset where the failing field starts.
  Error error(ErrorKind kind, const char* what) const noexcept { return Error{kind, what, offset()}; }

  Result<std::uint8_t> u8(const char* what) noexcept;
  Result<std::uint8_t> peek(const char* what) const noexcept;
  Result<std::uint16_t> u16_le(const char* what) noexcept;
  Result<std::uint64_t> zint(const char* what) noexcept;

  // Varint that must fit `T` (Overflow otherwise).
  template <class T>
  Result<T> zint_as(const char* what) noexcept {
    const std::size_t start = offset();
    ZP_TRY(std::uint64_t v, zint(what));
    if (v > std::numeric_limits<T>::max()) return Error{ErrorKind::Overflow, what, start};
    return static_cast<T>(v);
  }

  Result<ByteView> take(std::size_t n, const char* what) noexcept;
  // Varint length (at most max_len) then that many bytes.
  Result<ByteView> zslice(const char* what, std::uint64_t max_len) noexcept;
  ByteView rest() noexcept;

  // A reader over `view`, which must lie inside this reader's data, keeping absolute offsets.
  Reader sub(ByteView view) const noexcept {
    return Reader(view, base_ + static_cast<std::size_t>(view.data() - data_.data()));
  }

 private:
  ByteView data_;
  std::size_t base_;
  std::size_t pos_ = 0;
};

inline ByteView as_bytes(const std::string& s) noexcept {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline std::string to_string(ByteView v) { return std::string(v.begin(), v.end()); }

// --- writers (append to `out`) ---
std::size_t zint_size(std::uint64_t v) noexcept;
// Writes the varint of `v` into buf (room for kMaxVarintSize); returns its length.
std::size_t encode_zint(std::uint64_t v, std::uint8_t* buf) noexcept;
void put_u8(Bytes& out, std::uint8_t v);
void put_u16_le(Bytes& out, std::uint16_t v);
void put_zint(Bytes& out, std::uint64_t v);
void put_raw(Bytes& out, ByteView bytes);
// Varint length + bytes; EncodeLimit if longer than max_len.
Status put_zslice(Bytes& out, ByteView bytes, std::uint64_t max_len, const char* what);

// Runs `write`; on error truncates `out` back to its size before the call.
template <class T>
Status encode_or_rollback(Bytes& out, const T& msg, Status (*write)(Bytes&, const T&)) {
  const std::size_t size = out.size();
  Status st;
  try {
    st = write(out, msg);
  } catch (const std::bad_alloc&) {
    st = Error{ErrorKind::OutOfMemory, "encode", 0};
  }
  if (!st.ok()) out.resize(size);
  return st;
}

// Runs a decoding step, turning a failed allocation into an error value.
template <class Decode>
auto decode_guarded(Decode&& decode) -> decltype(decode()) {
  try {
    return decode();
  } catch (const std::bad_alloc&) {
    return Error{ErrorKind::OutOfMemory, "decode", 0};
  }
}

inline constexpr std::uint64_t kMaxU8 = 0xFF;
inline constexpr std::uint64_t kMaxU16 = 0xFFFF;
inline constexpr std::uint64_t kMaxU32 = 0xFFFFFFFF;
inline constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

}  // namespace zenoh::proto
