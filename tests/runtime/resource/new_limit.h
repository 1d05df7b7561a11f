#pragma once
// For the tests of this folder: while a New_Limit lives, the test binary's plain operator new
// (single and array, with and without std::nothrow) cannot give a block larger than `largest`,
// as where memory runs out: it throws std::bad_alloc, or gives null for std::nothrow. Memory
// the standard containers and the file streams take is reached so, which the counted limit is
// not (a memory stream's block is counted memory).
#include <cstddef>

namespace reztest {

class New_Limit {
 public:
  explicit New_Limit(size_t largest);
  ~New_Limit();
  New_Limit(const New_Limit&) = delete;
  New_Limit& operator=(const New_Limit&) = delete;
};

}  // namespace reztest
