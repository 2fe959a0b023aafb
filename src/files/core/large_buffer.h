// File: files/core/large_buffer.h
//
// LargeBufferAllocator is the allocator of the readers' big arrays (the
// cells of a table, the hashes of its rows). Blocks of at least
// kLargeBufferBytes are mapped straight from the system and unmapped when
// freed, so that a table's memory goes back to the system at once rather
// than staying with the allocator of the thread that made it (to be trimmed
// later, or never). Smaller blocks come from the ordinary heap.
//
// Elements made without a value are default-initialised, so that a vector
// sized up front is not written twice: `hashes(rows)` below leaves its
// numbers unset for the caller to fill (from several threads if it likes).
//
// Stateless; every instance may free what any other allocated.
//
// Example:
//   std::vector<size_t, LargeBufferAllocator<size_t>> hashes(rows);
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace ks::files::core {

inline constexpr size_t kLargeBufferBytes = size_t{4} << 20;

// Maps bytes (at least kLargeBufferBytes) of zeroed memory; throws
// std::bad_alloc when the system refuses.
void* MapLargeBuffer(size_t bytes);
void UnmapLargeBuffer(void* block, size_t bytes);

template <class T>
struct LargeBufferAllocator {
  using value_type = T;

  LargeBufferAllocator() = default;
  template <class U>
  LargeBufferAllocator(const LargeBufferAllocator<U>& /*other*/) noexcept {}

  T* allocate(size_t n) {
    if (n * sizeof(T) < kLargeBufferBytes) return std::allocator<T>().allocate(n);
    return static_cast<T*>(MapLargeBuffer(n * sizeof(T)));
  }
  void deallocate(T* block, size_t n) noexcept {
    if (n * sizeof(T) < kLargeBufferBytes) {
      std::allocator<T>().deallocate(block, n);
    } else {
      UnmapLargeBuffer(block, n * sizeof(T));
    }
  }

  template <class U>
  void construct(U* element) noexcept(noexcept(U())) {
    ::new (static_cast<void*>(element)) U;
  }
  template <class U, class... Args>
  void construct(U* element, Args&&... args) {
    ::new (static_cast<void*>(element)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const LargeBufferAllocator<U>& /*other*/) const noexcept {
    return true;
  }
};

}  // namespace ks::files::core
