#pragma once
// Payload bytes. Move-only like zenoh-cpp (clone() to copy); the storage is
// shared and immutable, so clones and views never copy the data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zenoh {

namespace detail {
struct Access;
}

class Bytes {
 public:
  /// One contiguous piece of the payload.
  struct Slice {
    const uint8_t* data;
    size_t len;
  };
  /// Iterates the contiguous pieces of a payload without copying them.
  class SliceIterator {
   public:
    std::optional<Slice> next() {
      if (done_) return std::nullopt;
      done_ = true;
      if (len_ == 0) return std::nullopt;
      return Slice{data_, len_};
    }

   private:
    friend class Bytes;
    SliceIterator(const uint8_t* d, size_t n) : data_(d), len_(n) {}
    const uint8_t* data_;
    size_t len_;
    bool done_ = false;
  };

  Bytes() = default;
  Bytes(const std::vector<uint8_t>& v);  // NOLINT: implicit like zenoh-cpp
  Bytes(std::vector<uint8_t>&& v);       // NOLINT
  Bytes(std::string_view s);             // NOLINT
  Bytes(const std::string& s);           // NOLINT
  Bytes(std::string&& s);                // NOLINT
  Bytes(const char* s);                  // NOLINT
  Bytes(Bytes&&) noexcept = default;
  Bytes& operator=(Bytes&&) noexcept = default;
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;

  /// A second handle on the same bytes (no copy of the data).
  Bytes clone() const {
    Bytes b;
    b.owner_ = owner_;
    b.data_ = data_;
    b.len_ = len_;
    return b;
  }

  size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  std::vector<uint8_t> as_vector() const { return std::vector<uint8_t>(data_, data_ + len_); }
  std::string as_string() const { return std::string(reinterpret_cast<const char*>(data_), len_); }
  SliceIterator slice_iter() const { return SliceIterator(data_, len_); }
  /// No-copy view of the whole payload, valid while this Bytes (or a clone) lives.
  std::span<const uint8_t> view() const { return {data_, len_}; }
  std::string_view as_string_view() const { return {reinterpret_cast<const char*>(data_), len_}; }

 private:
  friend struct detail::Access;
  std::shared_ptr<const void> owner_;
  const uint8_t* data_ = nullptr;
  size_t len_ = 0;
};

}  // namespace zenoh
