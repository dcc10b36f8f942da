#pragma once
// Joins the chunks of one fragmented network message, bounded in size.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "protocol/core.hpp"

namespace zenoh::transport {

class FragmentAssembler {
 public:
  enum class Outcome { Pending, Complete, Discarded, TooLarge };

  explicit FragmentAssembler(std::size_t max_size) : max_size_(max_size) {}

  /// Feeds one chunk. `follows` tells whether its SN directly follows the
  /// previous chunk; a gap discards the partial message (and the rest of it).
  Outcome add(proto::Bytes&& chunk, bool more, bool follows);
  /// A fragment marked First begins a new message: whatever was partial is dropped.
  void restart() {
    buffer_.clear();
    active_ = false;
    skipping_ = false;
  }
  /// The message after Complete; the assembler is then empty again.
  proto::Bytes take() {
    proto::Bytes out;
    out.swap(buffer_);
    return out;
  }

 private:
  proto::Bytes buffer_;
  std::size_t max_size_;
  bool active_ = false;
  bool skipping_ = false;
};

}  // namespace zenoh::transport
