#include "transport/fragment_assembler.hpp"

namespace zenoh::transport {

FragmentAssembler::Outcome FragmentAssembler::add(proto::Bytes&& chunk, bool more, bool follows) {
  if (active_ && !follows) {
    // Lost a piece: what we hold is unusable, and so is the rest of its message.
    buffer_.clear();
    active_ = false;
    skipping_ = true;
  }
  if (skipping_) {
    if (!more) skipping_ = false;
    return Outcome::Discarded;
  }
  if (buffer_.size() + chunk.size() > max_size_) {
    buffer_.clear();
    active_ = false;
    skipping_ = more;
    return Outcome::TooLarge;
  }
  if (buffer_.empty())
    buffer_ = std::move(chunk);  // the first piece is taken over, not copied
  else
    buffer_.insert(buffer_.end(), chunk.begin(), chunk.end());
  active_ = more;
  return more ? Outcome::Pending : Outcome::Complete;
}

}  // namespace zenoh::transport
