/*
 * Decodes one extension TLV and back-patches the length prefix of a zbuf extension whose body was
 * written in place; read_extensions and ExtWriter build on these two.
 */
#include "protocol/extensions.hpp"

#include <array>

namespace zenoh::proto {

Result<Extension> read_extension(Reader& r, const char* what) noexcept {
  Extension e;
  const std::size_t start = r.offset();
  ZP_TRY(e.header, r.u8(what));
  switch (e.header & ext::kEncMask) {
    case ext::kEncUnit: break;
    case ext::kEncZ64: {
      ZP_TRY(e.z64, r.zint(what));
      break;
    }
    case ext::kEncZBuf: {
      ZP_TRY(ByteView body, r.zslice(what, kMaxU64));
      e.zbuf = body;
      e.body_offset = r.offset() - body.size();
      break;
    }
    // Under mask 0x60 the only value left is 0x60 itself, which is rejected.
    default: return Error{ErrorKind::InvalidValue, what, start};  // reserved encoding
  }
  return e;
}

void ExtWriter::insert_length(std::size_t body_start) {
  std::array<std::uint8_t, kMaxVarintSize> buf{};
  // The body already sits at body_start, so its length is known only now; inserting the varint
  // shifts the body right by n bytes.
  const std::size_t n = encode_zint(out_.size() - body_start, buf.data());
  out_.insert(out_.begin() + static_cast<std::ptrdiff_t>(body_start), buf.begin(),
              buf.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace zenoh::proto
