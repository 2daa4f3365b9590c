// Storage for tables of many megabytes that are looked up at random: on
// Linux they are asked to sit on large pages, so that a look-up seldom
// misses the address translation cache and filling them takes a few page
// faults instead of thousands. Elsewhere, and for small tables, plain memory.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace torv {

template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) {}

  static constexpr std::size_t kLargePage = std::size_t{2} << 20;

  T* allocate(std::size_t n) {
#if defined(__linux__)
    if (n * sizeof(T) >= kLargePage) {
      const std::size_t bytes = (n * sizeof(T) + kLargePage - 1) / kLargePage * kLargePage;
      void* p = std::aligned_alloc(kLargePage, bytes);
      if (!p) throw std::bad_alloc();
      madvise(p, bytes, MADV_HUGEPAGE);
      return static_cast<T*>(p);
    }
#endif
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, [[maybe_unused]] std::size_t n) {
#if defined(__linux__)
    if (n * sizeof(T) >= kLargePage) return std::free(p);
#endif
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const LargePageAllocator<U>&) const {
    return true;
  }
};

}  // namespace torv
