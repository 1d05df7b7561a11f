// The binary's replacements of plain operator new: each call goes on to the operator new the
// binary would have used without them (the sanitizer's, or the C++ library's), unless a
// New_Limit refuses its size.
#include "tests/runtime/resource/new_limit.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace {

std::atomic<size_t> g_Largest{SIZE_MAX};

bool Refused(size_t size) { return size > g_Largest.load(std::memory_order_relaxed); }

using New_Function = void* (*)(size_t);
using Nothrow_New_Function = void* (*)(size_t, const std::nothrow_t&);

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace reztest {

New_Limit::New_Limit(size_t largest) { g_Largest.store(largest, std::memory_order_relaxed); }

New_Limit::~New_Limit() { g_Largest.store(SIZE_MAX, std::memory_order_relaxed); }

}  // namespace reztest

void* operator new(size_t size) {
  static const New_Function next = Next<New_Function>("_Znwm");
  if (Refused(size)) throw std::bad_alloc();
  return next(size);
}

void* operator new[](size_t size) {
  static const New_Function next = Next<New_Function>("_Znam");
  if (Refused(size)) throw std::bad_alloc();
  return next(size);
}

void* operator new(size_t size, const std::nothrow_t& tag) noexcept {
  static const Nothrow_New_Function next = Next<Nothrow_New_Function>("_ZnwmRKSt9nothrow_t");
  return Refused(size) ? nullptr : next(size, tag);
}

void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  static const Nothrow_New_Function next = Next<Nothrow_New_Function>("_ZnamRKSt9nothrow_t");
  return Refused(size) ? nullptr : next(size, tag);
}
