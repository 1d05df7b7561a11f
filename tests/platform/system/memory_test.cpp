#include "platform/system/memory.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/files.h"
#include "platform/system/random.h"
#include "platform/system/thread.h"

namespace {

TEST(CountedMemory, ReleaseSubtractsExactlyWhatAllocationAdded) {
  const int64_t start = g_Total_Mem_Allocated.load();
  const size_t sizes[] = {0, 1, 7, 16, 17, 4096, 100000};
  std::vector<void*> blocks;
  int64_t added = 0;
  for (size_t size : sizes) {
    void* block = Counted_Alloc(size);
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
    EXPECT_EQ(Counted_Size(block), size);
    std::memset(block, 0xAB, size);  // the whole size is usable
    blocks.push_back(block);
    added += static_cast<int64_t>(size);
    EXPECT_EQ(g_Total_Mem_Allocated.load() - start, added);
  }
  for (void* block : blocks) Counted_Free(block);
  EXPECT_EQ(g_Total_Mem_Allocated.load(), start);
}

TEST(CountedMemory, FailedAndNullRequestsCountNothing) {
  const int64_t start = g_Total_Mem_Allocated.load();
  EXPECT_EQ(Counted_Alloc(SIZE_MAX), nullptr);
  EXPECT_EQ(Counted_Alloc(SIZE_MAX - 8), nullptr);
  Counted_Free(nullptr);
  EXPECT_EQ(Counted_Size(nullptr), 0u);
  EXPECT_EQ(g_Total_Mem_Allocated.load(), start);
}

// Each thread keeps a pool of blocks, allocating and releasing them in a pseudo-random order,
// and releases what is left at the end.
void Mixed_Workload(void* arg) {
  uint32_t state = *static_cast<uint32_t*>(arg);
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  std::vector<void*> live;
  for (int i = 0; i < 20000; ++i) {
    if (!live.empty() && next() % 3 == 0) {
      const size_t pick = next() % live.size();
      Counted_Free(live[pick]);
      live[pick] = live.back();
      live.pop_back();
    } else {
      live.push_back(Counted_Alloc(next() % 2000));
    }
  }
  for (void* block : live) Counted_Free(block);
}

TEST(CountedMemory, CounterReturnsToItsStartAfterTwoThreadsOfMixedWork) {
  const int64_t start = g_Total_Mem_Allocated.load();
  uint32_t seeds[2] = {1, 2};
  plat::Thread loader;
  ASSERT_TRUE(loader.Start(&Mixed_Workload, &seeds[0]));
  Mixed_Workload(&seeds[1]);
  ASSERT_TRUE(loader.Join());
  EXPECT_EQ(g_Total_Mem_Allocated.load(), start);
}

// The test hook that fails one allocation: the n-th from the hook on, counted or SDL's, and only
// that one; SDL's that cannot be had are counted for the thread that asked.
TEST(CountedMemory, TheNthAllocationCountedOrSdlsIsTheOneThatFails) {
  const uint64_t sdl_failures = plat::Sdl_Allocation_Failures();
  Counted_Alloc_Fail_Nth(3);
  void* first = Counted_Alloc(16);
  void* second = SDL_malloc(16);
  EXPECT_TRUE(Counted_Alloc_Nth_Pending());
  void* third = SDL_malloc(16);
  EXPECT_FALSE(Counted_Alloc_Nth_Pending());
  void* fourth = Counted_Alloc(16);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(third, nullptr);
  EXPECT_NE(fourth, nullptr);
  EXPECT_EQ(plat::Sdl_Allocation_Failures(), sdl_failures + 1);
  Counted_Alloc_Fail_Nth(2);
  void* fifth = Counted_Alloc(16);
  Counted_Alloc_Fail_Nth(0);
  void* sixth = Counted_Alloc(16);
  EXPECT_NE(fifth, nullptr);
  EXPECT_NE(sixth, nullptr) << "0 fails none";
  for (void* block : {first, fourth, fifth, sixth}) Counted_Free(block);
  SDL_free(second);
  // SDL's allocations over the limit are counted as failures too, on their own thread only.
  Counted_Alloc_Limit(100);
  void* small = SDL_malloc(50);
  void* large = SDL_calloc(10, 20);
  uint64_t other_thread = 0;
  std::thread([&other_thread] {
    SDL_free(SDL_malloc(200));
    other_thread = plat::Sdl_Allocation_Failures();
  }).join();
  Counted_Alloc_Limit(SIZE_MAX);
  EXPECT_NE(small, nullptr);
  EXPECT_EQ(large, nullptr);
  EXPECT_EQ(plat::Sdl_Allocation_Failures(), sdl_failures + 2);
  EXPECT_EQ(other_thread, 1u);
  SDL_free(small);
}

// An uncounted block stays out of the count, but the tests' limits reach it as they reach a
// counted one: the largest block and the n-th allocation.
TEST(CountedMemory, AnUncountedBlockIsLeftOutOfTheCountButNotOutOfTheLimits) {
  const int64_t start = g_Total_Mem_Allocated.load();
  void* block = Uncounted_Alloc(100000);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0xAB, 100000);
  EXPECT_EQ(g_Total_Mem_Allocated.load(), start);
  Uncounted_Free(block);
  Counted_Alloc_Limit(99999);
  EXPECT_EQ(Uncounted_Alloc(100000), nullptr);
  Counted_Alloc_Limit(SIZE_MAX);
  Counted_Alloc_Fail_Nth(2);
  void* first = Uncounted_Alloc(16);
  void* second = Counted_Alloc(16);
  void* third = Uncounted_Alloc(16);
  Counted_Alloc_Fail_Nth(0);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  Uncounted_Free(first);
  Uncounted_Free(third);
  EXPECT_EQ(g_Total_Mem_Allocated.load(), start);
}

void Throw_Bad_Alloc() { throw std::bad_alloc(); }
void Run_Out_On_A_Thread() { std::thread(Throw_Bad_Alloc).join(); }
void Run_Out_Where_No_Exception_May_Pass() noexcept { Throw_Bad_Alloc(); }

// Writes half a file through the atomic writer (the temporary beside it), then memory runs out
// where nothing catches it.
void Run_Out_While_Writing(const std::string& path) {
  plat::Atomic_File_Writer writer(path);
  writer.Write(std::string_view("half of the new"));
  Run_Out_Where_No_Exception_May_Pass();
}

std::string Read_All(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Memory that runs out where nothing can do without it ends the program with one line that
// says so, not a stack of an abort's words, and at once: nothing more runs on the way out, so a
// file that was being replaced keeps its old contents. Any other end is the usual one.
TEST(OutOfMemoryEnding, MemoryThatNothingCatchesEndsTheProgramInOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string line = std::string("^") + plat::kOut_Of_Memory_Line + "\n$";
  const std::string path = ::testing::TempDir() + "vt_out_of_memory_ending.txt";
  ASSERT_TRUE(plat::Replace_File_Atomically(path, std::string_view("saved")));
  const struct {
    const char* what;
    void (*run_out)();
  } cases[] = {{"thrown on a thread", Run_Out_On_A_Thread},
               {"thrown where no exception may pass", Run_Out_Where_No_Exception_May_Pass}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          plat::Install_Out_Of_Memory_Ending();
          c.run_out();
        },
        ::testing::ExitedWithCode(plat::kOut_Of_Memory_Exit), line);
  }
  EXPECT_EXIT(
      {
        plat::Install_Out_Of_Memory_Ending();
        Run_Out_While_Writing(path);
      },
      ::testing::ExitedWithCode(plat::kOut_Of_Memory_Exit), line);
  EXPECT_EQ(Read_All(path), "saved");
  EXPECT_DEATH(
      {
        plat::Install_Out_Of_Memory_Ending();
        std::thread([] { throw std::runtime_error("not memory"); }).join();
      },
      "terminate called after throwing an instance of 'std::runtime_error'");
  plat::Remove_Temporary_Files(path);
  std::filesystem::remove(path);
}

}  // namespace
