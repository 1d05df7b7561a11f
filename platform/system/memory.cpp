#include "platform/system/memory.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

std::atomic<int64_t> g_Total_Mem_Allocated{0};

namespace {

std::atomic<size_t> g_Largest_Block{SIZE_MAX};

// The header keeps the block's size and is as large as the strictest alignment, so the
// caller's part of the block stays aligned for any type.
constexpr size_t kHeaderSize = alignof(std::max_align_t);
static_assert(kHeaderSize >= sizeof(size_t));

unsigned char* Header_Of(const void* block) {
  return static_cast<unsigned char*>(const_cast<void*>(block)) - kHeaderSize;
}

bool Over_Limit(size_t size) { return size > g_Largest_Block.load(std::memory_order_relaxed); }

// SDL's own allocations obey the limit too, so that a test can make a library call run out of
// memory. Each call is passed on to SDL's allocator, so a block made before the wrapping is
// released by the same function it would have been.
struct Sdl_Allocator {
  SDL_malloc_func malloc = nullptr;
  SDL_calloc_func calloc = nullptr;
  SDL_realloc_func realloc = nullptr;
  SDL_free_func free = nullptr;
};
Sdl_Allocator g_Sdl;

void* SDLCALL Limited_Malloc(size_t size) { return Over_Limit(size) ? nullptr : g_Sdl.malloc(size); }

void* SDLCALL Limited_Calloc(size_t count, size_t size) {
  const bool over = size != 0 && count > g_Largest_Block.load(std::memory_order_relaxed) / size;
  return over ? nullptr : g_Sdl.calloc(count, size);
}

void* SDLCALL Limited_Realloc(void* block, size_t size) {
  return Over_Limit(size) ? nullptr : g_Sdl.realloc(block, size);
}

// Done when a limit is first set: a run that sets none leaves SDL's allocator as it is.
void Limit_Sdl_Allocations() {
  static std::once_flag once;
  std::call_once(once, [] {
    SDL_GetMemoryFunctions(&g_Sdl.malloc, &g_Sdl.calloc, &g_Sdl.realloc, &g_Sdl.free);
    SDL_SetMemoryFunctions(Limited_Malloc, Limited_Calloc, Limited_Realloc, g_Sdl.free);
  });
}

}  // namespace

void Counted_Alloc_Limit(size_t size) {
  Limit_Sdl_Allocations();
  g_Largest_Block.store(size, std::memory_order_relaxed);
}

void* Counted_Alloc(size_t size) {
  if (size > SIZE_MAX - kHeaderSize || Over_Limit(size)) return nullptr;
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
