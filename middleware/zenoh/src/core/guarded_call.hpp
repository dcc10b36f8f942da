#pragma once
// Runs a user callback on one of our threads. An exception escaping it would
// end the process from a thread the user does not own; it is reported instead,
// boundedly: a callback may throw for every sample a peer sends.
#include <exception>
#include <string>
#include <utility>

#include "transport/log.hpp"

namespace zenoh::detail {

template <class F>
void guarded_call(const char* what, F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (const std::exception& e) {
    transport::callback_log().line(std::string(what) + " callback raised: " + e.what());
  } catch (...) {
    transport::callback_log().line(std::string(what) + " callback raised a non-standard exception");
  }
}

}  // namespace zenoh::detail
