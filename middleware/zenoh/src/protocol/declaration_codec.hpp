#pragma once
// Codec of the declaration inside a DECLARE. Internal.

#include "protocol/declarations.hpp"
#include "protocol/primitives.hpp"

namespace zenoh::proto {

Result<Declaration> read_declaration(Reader& r);
Status write_declaration(Bytes& out, const Declaration& decl);

}  // namespace zenoh::proto
