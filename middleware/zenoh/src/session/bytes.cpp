#include <utility>

#include "session/access.hpp"
#include "zenoh/bytes.hxx"

namespace zenoh {

Bytes::Bytes(std::vector<uint8_t>&& v) { *this = detail::Access::bytes_from_vector(std::move(v)); }
Bytes::Bytes(const std::vector<uint8_t>& v) : Bytes(std::vector<uint8_t>(v)) {}
Bytes::Bytes(std::string_view s) : Bytes(std::vector<uint8_t>(s.begin(), s.end())) {}
Bytes::Bytes(const std::string& s) : Bytes(std::string_view(s)) {}
Bytes::Bytes(const char* s) : Bytes(std::string_view(s)) {}
Bytes::Bytes(std::string&& s) {
  auto owner = std::make_shared<std::string>(std::move(s));
  const auto* data = reinterpret_cast<const uint8_t*>(owner->data());
  const auto len = owner->size();
  *this = detail::Access::bytes_from(std::move(owner), data, len);
}

}  // namespace zenoh
