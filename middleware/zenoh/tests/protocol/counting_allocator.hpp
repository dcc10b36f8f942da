#pragma once
// Counters of the global operator new replaced in counting_allocator.cpp (single-threaded use).

#include <cstddef>

namespace zenoh::proto::test {

std::size_t allocation_count() noexcept;
std::size_t allocated_bytes() noexcept;
// While set, every allocation of at least `bytes` throws std::bad_alloc (0 = never).
void fail_allocations_from(std::size_t bytes) noexcept;

}  // namespace zenoh::proto::test
