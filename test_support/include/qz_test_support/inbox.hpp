// A thread-safe record of what a callback saw.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace qz_test_support {

// Every member takes the one mutex, so a callback thread can push while the test reads; items()
// returns a copy made under the lock, which later pushes leave unchanged.
template <class T>
class Inbox {
 public:
  void push(T value) {
    const std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(value));
  }
  std::vector<T> items() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return items_;
  }
  std::size_t size() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> items_;
};

}  // namespace qz_test_support
