#include "zenoh/id.hxx"

namespace zenoh {

std::string Id::to_string() const {
  static const char* hex = "0123456789abcdef";
  std::size_t n = bytes_.size();
  while (n > 1 && bytes_[n - 1] == 0) --n;  // only the significant bytes, as on the wire
  std::string out;
  out.reserve(2 * n);
  for (std::size_t i = n; i-- > 0;) {
    out.push_back(hex[bytes_[i] >> 4]);
    out.push_back(hex[bytes_[i] & 0x0f]);
  }
  return out;
}

}  // namespace zenoh
