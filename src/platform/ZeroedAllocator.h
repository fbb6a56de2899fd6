#pragma once
// An allocator for big pixel buffers that start out zero (atlas pages): the
// memory comes from calloc, which hands over pages the system has already
// zeroed and maps them only when they are first written, and resize() leaves
// the new elements as calloc made them instead of writing zeros over all of
// them (16 MB a sprite page, paid on the way to the first screen).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrio {

template <class T>
struct ZeroedAllocator {
  static_assert(std::is_trivial_v<T>, "only for plain data that zero bytes make zero");
  using value_type = T;

  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }

  // Value-initialising (resize, vector(n)) leaves calloc's zeros alone.
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }
};

// Bytes that read as zero until written. Sized once: a buffer shrunk and grown
// again keeps what its old bytes held.
using ZeroedBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

}  // namespace kestrio
