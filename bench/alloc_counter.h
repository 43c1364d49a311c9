#pragma once
// Counts heap allocations of the whole process: include in exactly one source of a benchmark or
// test executable. allocations() is the number of operator new calls so far, and of Bullet's own
// allocations once countBulletAllocations() has run (Bullet allocates through malloc, not new).
#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace tf::bench {
inline std::atomic<long> allocationCount{0};
inline long allocations() { return allocationCount.load(std::memory_order_relaxed); }
inline void countBulletAllocations() {
  btAlignedAllocSetCustom(
      [](size_t size) {
        allocationCount.fetch_add(1, std::memory_order_relaxed);
        return std::malloc(size);
      },
      [](void* p) { std::free(p); });
}
}  // namespace tf::bench

// GCC sees malloc behind operator new once both are inlined and warns about the pairing; the
// pairing is exactly what replacing the global allocator means.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  tf::bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The standard library asks for some buffers without exceptions (std::stable_sort's).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  tf::bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) {
  tf::bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
