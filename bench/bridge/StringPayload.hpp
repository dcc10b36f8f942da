#pragma once
// The Zenoh side of the benchmark messages: a serialized qz_zenoh::String
// whose value is the text the DDS peers send ("s", a 15-digit sequence
// number, 'x' up to the size), so every hop reads the same number.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "qz_zenoh_shared/data_messages.pb.h"

namespace qz_bench {

constexpr std::size_t kSeqText = 16;

class StringPayload {
 public:
  explicit StringPayload(std::size_t size) {
    qz_zenoh::String message;
    message.set_value(std::string(size < kSeqText ? kSeqText : size, 'x'));
    bytes_ = message.SerializeAsString();
    text_at_ = bytes_.size() - message.value().size();
  }

  // The payload of message `seq`, in a buffer of its own.
  std::string Make(std::uint64_t seq) const {
    std::string bytes = bytes_;
    Stamp(bytes, seq);
    return bytes;
  }

  void Stamp(std::string& bytes, std::uint64_t seq) const {
    char digits[kSeqText + 1];
    std::snprintf(digits, sizeof digits, "s%015llu", static_cast<unsigned long long>(seq));
    std::memcpy(bytes.data() + text_at_, digits, kSeqText);
  }

 private:
  std::string bytes_;
  std::size_t text_at_ = 0;
};

// The sequence number in a serialized String, or -1. Reads the field key and
// length and the first 16 bytes of the value, not the whole message.
inline std::int64_t SeqOfPayload(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[0] != 0x0A) return -1;
  std::size_t at = 1;
  while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0x80) != 0) ++at;
  ++at;
  if (bytes.size() < at + kSeqText || bytes[at] != 's') return -1;
  std::int64_t seq = 0;
  for (std::size_t i = at + 1; i < at + kSeqText; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return -1;
    seq = seq * 10 + (bytes[i] - '0');
  }
  return seq;
}

}  // namespace qz_bench
