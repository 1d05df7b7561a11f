#include "platform/system/memory.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

std::atomic<int64_t> g_Total_Mem_Allocated{0};

const char plat::kOut_Of_Memory_Line[] = "Vorthane: memory ran out; the game ends.";

namespace {

std::atomic<size_t> g_Largest_Block{SIZE_MAX};
// Allocations to go before the one that fails (that one included); 0 while none is to fail.
std::atomic<uint64_t> g_Fail_Countdown{0};
// SDL's allocations on this thread that could not be had.
thread_local uint64_t t_Sdl_Failures = 0;

// The header keeps the block's size and is as large as the strictest alignment, so the
// caller's part of the block stays aligned for any type.
constexpr size_t kHeaderSize = alignof(std::max_align_t);
static_assert(kHeaderSize >= sizeof(size_t));

unsigned char* Header_Of(const void* block) {
  return static_cast<unsigned char*>(const_cast<void*>(block)) - kHeaderSize;
}

// Whether this allocation is the one a test asked to fail.
bool Is_Failing_Nth() {
  uint64_t left = g_Fail_Countdown.load(std::memory_order_relaxed);
  while (left != 0) {
    if (g_Fail_Countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return left == 1;
  }
  return false;
}

bool Refused(size_t size) { return Is_Failing_Nth() || size > g_Largest_Block.load(std::memory_order_relaxed); }

// SDL's own allocations obey the tests' limits too, so that a test can make a library call run
// out of memory, and each one that cannot be had is counted for its thread. Each call is passed
// on to SDL's allocator, so a block made before the wrapping is released by the same function
// it would have been.
struct Sdl_Allocator {
  SDL_malloc_func malloc = nullptr;
  SDL_calloc_func calloc = nullptr;
  SDL_realloc_func realloc = nullptr;
  SDL_free_func free = nullptr;
};
Sdl_Allocator g_Sdl;

void* Counted_If_Null(void* block) {
  if (block == nullptr) ++t_Sdl_Failures;
  return block;
}

void* SDLCALL Limited_Malloc(size_t size) { return Counted_If_Null(Refused(size) ? nullptr : g_Sdl.malloc(size)); }

void* SDLCALL Limited_Calloc(size_t count, size_t size) {
  const bool over = size != 0 && count > g_Largest_Block.load(std::memory_order_relaxed) / size;
  return Counted_If_Null(over || Is_Failing_Nth() ? nullptr : g_Sdl.calloc(count, size));
}

// A block shrunk or freed (size 0) may come back null without anything running out.
void* SDLCALL Limited_Realloc(void* block, size_t size) {
  if (Refused(size)) return Counted_If_Null(nullptr);
  void* moved = g_Sdl.realloc(block, size);
  return size == 0 ? moved : Counted_If_Null(moved);
}

std::terminate_handler g_Previous_Terminate = nullptr;

bool Is_Bad_Alloc(const std::exception_ptr& thrown) {
  if (!thrown) return false;
  try {
    std::rethrow_exception(thrown);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Writes the line with no allocation and ends the process without running anything more.
[[noreturn]] void End_Where_Memory_Ran_Out() {
  if (Is_Bad_Alloc(std::current_exception())) {
    const ssize_t line = write(STDERR_FILENO, plat::kOut_Of_Memory_Line, std::strlen(plat::kOut_Of_Memory_Line));
    const ssize_t end = write(STDERR_FILENO, "\n", 1);
    (void)line;
    (void)end;
    _exit(plat::kOut_Of_Memory_Exit);
  }
  if (g_Previous_Terminate) g_Previous_Terminate();
  std::abort();
}

}  // namespace

void Counted_Alloc_Limit(size_t size) {
  plat::Watch_Sdl_Allocations();
  g_Largest_Block.store(size, std::memory_order_relaxed);
}

void Counted_Alloc_Fail_Nth(uint64_t n) {
  plat::Watch_Sdl_Allocations();
  g_Fail_Countdown.store(n, std::memory_order_relaxed);
}

bool Counted_Alloc_Nth_Pending() { return g_Fail_Countdown.load(std::memory_order_relaxed) != 0; }

void* Counted_Alloc(size_t size) {
  if (size > SIZE_MAX - kHeaderSize || Refused(size)) return nullptr;
  auto* header = static_cast<unsigned char*>(std::malloc(kHeaderSize + size));
  if (header == nullptr) return nullptr;
  std::memcpy(header, &size, sizeof(size));
  g_Total_Mem_Allocated.fetch_add(static_cast<int64_t>(size));
  return header + kHeaderSize;
}

size_t Counted_Size(const void* block) {
  if (block == nullptr) return 0;
  size_t size = 0;
  std::memcpy(&size, Header_Of(block), sizeof(size));
  return size;
}

void Counted_Free(void* block) {
  if (block == nullptr) return;
  g_Total_Mem_Allocated.fetch_sub(static_cast<int64_t>(Counted_Size(block)));
  std::free(Header_Of(block));
}

void* Uncounted_Alloc(size_t size) { return Refused(size) ? nullptr : std::malloc(size == 0 ? 1 : size); }

void Uncounted_Free(void* block) { std::free(block); }

namespace plat {

void Watch_Sdl_Allocations() {
  static std::once_flag once;
  std::call_once(once, [] {
    SDL_GetMemoryFunctions(&g_Sdl.malloc, &g_Sdl.calloc, &g_Sdl.realloc, &g_Sdl.free);
    SDL_SetMemoryFunctions(Limited_Malloc, Limited_Calloc, Limited_Realloc, g_Sdl.free);
  });
}

uint64_t Sdl_Allocation_Failures() { return t_Sdl_Failures; }

void Install_Out_Of_Memory_Ending() {
  static std::once_flag once;
  std::call_once(once, [] { g_Previous_Terminate = std::set_terminate(End_Where_Memory_Ran_Out); });
}

}  // namespace plat
