#pragma once
// Counts heap allocations between StartCountingAllocations() and
// StopCountingAllocations() by replacing the global operator new and delete.
// Replacing them is whole-program, so include this header in exactly one file
// of a test binary that has a process of its own (tests/standalone).
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free, which gcc cannot see through
// inlining; the warning is about the code of the including file too.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace kestrio::test {
namespace allocation_detail {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};

inline void* Allocate(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
inline void* AllocateAligned(std::size_t n, std::align_val_t a) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
}  // namespace allocation_detail

// Resets the count and counts every allocation from here on.
inline void StartCountingAllocations() {
  allocation_detail::allocations = 0;
  allocation_detail::counting = true;
}

// Stops counting; returns how many allocations were made since the start.
inline long StopCountingAllocations() {
  allocation_detail::counting = false;
  return allocation_detail::allocations.load();
}
}  // namespace kestrio::test

void* operator new(std::size_t n) { return kestrio::test::allocation_detail::Allocate(n); }
void* operator new[](std::size_t n) { return kestrio::test::allocation_detail::Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try { return kestrio::test::allocation_detail::Allocate(n); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try { return kestrio::test::allocation_detail::Allocate(n); } catch (...) { return nullptr; }
}
void* operator new(std::size_t n, std::align_val_t a) { return kestrio::test::allocation_detail::AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) {
  return kestrio::test::allocation_detail::AllocateAligned(n, a);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
