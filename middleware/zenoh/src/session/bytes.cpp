/*
 * Builds Bytes from vectors and strings: every form but a moved std::string ends as a vector
 * passed to detail::Access::bytes_from_vector, while a moved string is kept alive in a shared_ptr
 * whose buffer is lent to Bytes without another copy.
 */
#include <cstring>
#include <utility>

#include "core/access.hpp"
#include "zenoh/bytes.hxx"

namespace zenoh {

Bytes::Bytes(std::vector<uint8_t>&& v) { *this = detail::Access::bytes_from_vector(std::move(v)); }
Bytes::Bytes(const std::vector<uint8_t>& v) : Bytes(std::vector<uint8_t>(v)) {}
namespace {
std::vector<uint8_t> copy_of(std::string_view s) {
  std::vector<uint8_t> v(s.size());
  // The empty guard keeps a possibly null data() pointer out of memcpy.
  if (!s.empty()) std::memcpy(v.data(), s.data(), s.size());  // a plain copy, not a per-char conversion
  return v;
}
}  // namespace

Bytes::Bytes(std::string_view s) : Bytes(copy_of(s)) {}
Bytes::Bytes(const std::string& s) : Bytes(std::string_view(s)) {}
Bytes::Bytes(const char* s) : Bytes(std::string_view(s)) {}
Bytes::Bytes(std::string&& s) {
  auto owner = std::make_shared<std::string>(std::move(s));
  const auto* data = reinterpret_cast<const uint8_t*>(owner->data());
  const auto len = owner->size();
  *this = detail::Access::bytes_from(std::move(owner), data, len);
}

}  // namespace zenoh
