#pragma once
// Decoders of the innermost messages (encoders are declared in codec.hpp). Internal.

#include "protocol/primitives.hpp"
#include "protocol/zenoh_messages.hpp"

namespace zenoh::proto {

namespace zid {
inline constexpr std::uint8_t kPut = 0x01;
inline constexpr std::uint8_t kDel = 0x02;
inline constexpr std::uint8_t kQuery = 0x03;
inline constexpr std::uint8_t kReply = 0x04;
inline constexpr std::uint8_t kErr = 0x05;
}  // namespace zid

Result<PushBody> read_push_body(Reader& r);
Result<Query> read_query(Reader& r);
Result<ResponseBody> read_response_body(Reader& r);

// Append without rolling back on error (the public encode() functions roll back).
Status write_push_body(Bytes& out, const PushBody& body);
Status write_response_body(Bytes& out, const ResponseBody& body);
Status write_query(Bytes& out, const Query& query);

}  // namespace zenoh::proto
