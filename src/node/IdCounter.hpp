#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace QzRos2Bridge {

// Hands out 0, 1, 2, ... and never reuses an id. Once the largest 32-bit id
// has been handed out every further take fails instead of wrapping, so an id
// in a reply can never name an older channel. Not synchronised: the owner
// guards it with its own lock.
class IdCounter {
 public:
  explicit IdCounter(const char* kind, std::int32_t first = 0) : kind_(kind), next_(first) {}

  std::int32_t Take() {
    if (exhausted_) {
      throw std::overflow_error(std::string("no ") + kind_ + " id left: " +
                                std::to_string(std::numeric_limits<std::int32_t>::max()) +
                                " was the last");
    }
    const std::int32_t id = next_;
    if (id == std::numeric_limits<std::int32_t>::max()) {
      exhausted_ = true;
    } else {
      ++next_;
    }
    return id;
  }

 private:
  const char* kind_;
  std::int32_t next_;
  bool exhausted_ = false;
};

}  // namespace QzRos2Bridge
