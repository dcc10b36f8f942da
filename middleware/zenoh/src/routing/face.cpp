/*
 * Turns a wire expression received on a face into a full canonical key, using the prefixes that
 * face declared. It also builds the outgoing form of a full key. The two intersection helpers pass
 * straight to the key-expression library.
 */
#include "routing/face.hpp"

#include "keyexpr/keyexpr.hpp"

namespace zenoh::routing {

namespace ke = zenoh::detail::keyexpr;

std::optional<std::string> resolve_wire_key(const Face& face, const proto::WireExpr& wire) {
  std::string key;
  // Scope 0 means no prefix: the suffix alone is the whole key.
  if (wire.scope != 0) {
    // We never declare key ids of our own, so only the sender's table can be meant.
    if (wire.mapping != proto::Mapping::Sender) return std::nullopt;
    auto it = face.keyexprs.find(wire.scope);
    if (it == face.keyexprs.end()) return std::nullopt;
    key = it->second;
  }
  key += wire.suffix;
  // check_canon returns zero for a canonical key, so such a key is returned unchanged. Otherwise
  // the key is canonized and refused only if the result still fails the check.
  if (!ke::check_canon(key)) return key;
  std::string canon = ke::canonize(key);
  if (ke::check_canon(canon)) return std::nullopt;
  return canon;
}

proto::WireExpr full_wire_key(const std::string& key) {
  proto::WireExpr w;
  w.scope = 0;
  w.suffix = key;
  w.mapping = proto::Mapping::Receiver;
  return w;
}

bool keys_intersect(const std::string& a, const std::string& b) { return ke::intersects(a, b); }
bool key_includes(const std::string& a, const std::string& b) { return ke::includes(a, b); }

}  // namespace zenoh::routing
