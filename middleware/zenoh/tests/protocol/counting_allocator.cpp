// Replaces the global allocator of the binary it is linked into, counting every allocation.
// Kept in its own file so that no caller inlines the replacement.

#include "counting_allocator.hpp"

#include <cstdlib>
#include <new>

namespace {

std::size_t g_allocations = 0;
std::size_t g_bytes = 0;
std::size_t g_fail_from = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (g_fail_from != 0 && size >= g_fail_from) throw std::bad_alloc();
  ++g_allocations;
  g_bytes += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace zenoh::proto::test {

std::size_t allocation_count() noexcept { return g_allocations; }
std::size_t allocated_bytes() noexcept { return g_bytes; }
void fail_allocations_from(std::size_t bytes) noexcept { g_fail_from = bytes; }

}  // namespace zenoh::proto::test
