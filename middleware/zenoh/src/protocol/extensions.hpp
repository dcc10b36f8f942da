#pragma once
// Extension TLVs: |Z|ENC|M| ID | header, then nothing (unit), a varint (z64) or a
// length-prefixed buffer (zbuf). Internal to the codec.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "protocol/primitives.hpp"

namespace zenoh::proto {

namespace ext {
inline constexpr std::uint8_t kMore = 0x80;
inline constexpr std::uint8_t kMandatory = 0x10;
inline constexpr std::uint8_t kEncUnit = 0x00;
inline constexpr std::uint8_t kEncZ64 = 0x20;
inline constexpr std::uint8_t kEncZBuf = 0x40;
inline constexpr std::uint8_t kEncMask = 0x60;
inline constexpr std::uint8_t kFullIdMask = 0x7f;  // ENC + M + ID: what identifies an extension
}  // namespace ext

struct Extension {
  std::uint8_t header = 0;
  std::uint64_t z64 = 0;        // ENC = z64
  ByteView zbuf;                // ENC = zbuf
  std::size_t body_offset = 0;  // absolute offset of the zbuf contents

  std::uint8_t full_id() const noexcept { return header & ext::kFullIdMask; }
  bool mandatory() const noexcept { return (header & ext::kMandatory) != 0; }
  bool more() const noexcept { return (header & ext::kMore) != 0; }
};

Result<Extension> read_extension(Reader& r, const char* what) noexcept;

// Reads a chain of extensions (only if `present`, the message's Z flag). For each one,
// `on_ext(const Extension&)` returns Result<bool>: true = understood, false = unknown.
// Unknown optional ones are skipped; an unknown mandatory one fails the message.
template <class OnExt>
Status read_extensions(Reader& r, bool present, const char* what, OnExt&& on_ext) {
  bool more = present;
  while (more) {
    const std::size_t start = r.offset();
    ZP_TRY(Extension e, read_extension(r, what));
    ZP_TRY(bool known, on_ext(std::as_const(e)));
    if (!known && e.mandatory()) return Error{ErrorKind::UnknownMandatoryExtension, what, start};
    more = e.more();
  }
  return {};
}

// Skips a chain of extensions none of which this message defines.
inline Status skip_extensions(Reader& r, bool present, const char* what) {
  return read_extensions(r, present, what, [](const Extension&) -> Result<bool> { return false; });
}

// Reader over a zbuf extension's contents.
inline Reader ext_body_reader(const Extension& e) noexcept { return Reader(e.zbuf, e.body_offset); }

// Appends extensions, setting the Z bit on each but the last (see finish()).
class ExtWriter {
 public:
  explicit ExtWriter(Bytes& out) noexcept : out_(out) {}

  void unit(std::uint8_t full_id) { header(full_id); }
  void z64(std::uint8_t full_id, std::uint64_t v) {
    header(full_id);
    put_zint(out_, v);
  }
  void zbuf(std::uint8_t full_id, ByteView body) {
    header(full_id);
    put_zint(out_, body.size());
    put_raw(out_, body);
  }
  // zbuf whose contents `write(Bytes&)` appends; returns its Status.
  template <class Write>
  Status zbuf_with(std::uint8_t full_id, Write&& write) {
    header(full_id);
    const std::size_t body_start = out_.size();
    ZP_CHECK(write(out_));
    insert_length(body_start);
    return {};
  }

  bool any() const noexcept { return last_ != kNone; }
  // Clears the Z bit of the last extension; returns whether any was written.
  bool finish() noexcept {
    if (!any()) return false;
    out_[last_] = static_cast<std::uint8_t>(out_[last_] & ~ext::kMore);
    return true;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  void header(std::uint8_t full_id) {
    last_ = out_.size();
    out_.push_back(static_cast<std::uint8_t>((full_id & ext::kFullIdMask) | ext::kMore));
  }
  void insert_length(std::size_t body_start);

  Bytes& out_;
  std::size_t last_ = kNone;
};

// Sets the message header's Z flag (bit 7) after its extensions were written.
inline void finish_extensions(Bytes& out, std::size_t header_pos, ExtWriter& w) noexcept {
  if (w.finish()) out[header_pos] = static_cast<std::uint8_t>(out[header_pos] | 0x80);
}

}  // namespace zenoh::proto
