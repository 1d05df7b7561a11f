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
// For tests of what runs out of memory: blocks larger than `size`, counted ones, uncounted ones
// and SDL's own, cannot be had until another limit is set (SIZE_MAX, the start: none is refused).
void Counted_Alloc_Limit(size_t size);
// For tests that make one allocation after another run out: the n-th allocation from now on
// (1: the next one), counted, uncounted or SDL's, cannot be had; 0 makes none fail. Pending is
// true while that allocation has not come yet.
void Counted_Alloc_Fail_Nth(uint64_t n);
bool Counted_Alloc_Nth_Pending();
// Accepts null. Subtracts the block's size as it was allocated.
void Counted_Free(void* block);
// The size the block was allocated with (0 for null).
size_t Counted_Size(const void* block);

// A block left out of g_Total_Mem_Allocated, for memory its owner counts in its own way (a
// texture's system copy, which the texture manager counts as the device's), that the tests'
// limits reach all the same. Null when it cannot be had. Released with Uncounted_Free.
void* Uncounted_Alloc(size_t size);
void Uncounted_Free(void* block);

namespace plat {

// SDL's allocations pass through a wrapper of the program's (each call handed on to SDL's own
// allocator), installed by the first call of this, of Counted_Alloc_Limit or of
// Counted_Alloc_Fail_Nth. It counts, per thread, the allocations that could not be had, so that a
// caller can tell memory that ran out inside an SDL call from anything SDL says.
void Watch_Sdl_Allocations();
// How many of SDL's allocations on the calling thread could not be had since the wrapper was
// installed.
uint64_t Sdl_Allocation_Failures();

// Ends the program where memory that nothing can do without ran out: a std::bad_alloc that
// reaches std::terminate (thrown where nothing catches it, or where no exception may pass)
// writes kOut_Of_Memory_Line on stderr and ends the process at once with kOut_Of_Memory_Exit,
// running nothing more (no exit handlers, no destructors), so nothing is written or saved on
// the way out. Any other reason to terminate goes on to the handler that was in place.
void Install_Out_Of_Memory_Ending();
extern const char kOut_Of_Memory_Line[];
constexpr int kOut_Of_Memory_Exit = 1;

}  // namespace plat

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
