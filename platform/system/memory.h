#pragma once
// Counted allocation: every block carries its size in a header in front of it, so releasing it
// subtracts exactly what allocating it added. g_Total_Mem_Allocated is the live byte count of
// all counted memory; any thread may allocate and release.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

extern std::atomic<int64_t> g_Total_Mem_Allocated;

// Null when the memory cannot be had; nothing is counted then.
void* Counted_Alloc(size_t size);
// For tests of what runs out of memory: blocks larger than `size`, counted ones and SDL's own,
// cannot be had until another limit is set (SIZE_MAX, the start: none is refused).
void Counted_Alloc_Limit(size_t size);
// Accepts null. Subtracts the block's size as it was allocated.
void Counted_Free(void* block);
// The size the block was allocated with (0 for null).
size_t Counted_Size(const void* block);

// Counted memory for the standard containers: a block that cannot be had throws
// std::bad_alloc, as the standard allocator does.
template <class T>
struct Counted_Allocator {
  using value_type = T;
  Counted_Allocator() = default;
  template <class U>
  Counted_Allocator(const Counted_Allocator<U>&) noexcept {}
  T* allocate(size_t count) {
    void* block = count <= SIZE_MAX / sizeof(T) ? Counted_Alloc(count * sizeof(T)) : nullptr;
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t) noexcept { Counted_Free(block); }
  template <class U>
  bool operator==(const Counted_Allocator<U>&) const noexcept {
    return true;
  }
};
