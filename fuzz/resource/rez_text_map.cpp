// Feeds arbitrary bytes to the pack-set listing parser (first byte: with or without sizes; a
// packed file's own records name "packed_rezmap_0.pck"), from memory and through a file, which
// must say the same; builds the binary map from what it parsed, and reads that map back: it must
// pass its checks. The same bytes also steer the draws of a valid listing and damages of one
// record's line (first byte's second bit: read through a file too), which must hold the
// listing's property: read whole and silent when valid, and no record lost or altered unnamed
// beyond what the property's list allows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/src/libksresource/rez_map_format.h"
#include "tests/support/rez_listing_property.h"

namespace {

void Check_Map_Round_Trip(const uint8_t* data, size_t size) {
  const bool with_size = data[0] & 1;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // Read through a file too, in pieces, so that the reader's returns to earlier places are
  // fuzzed: memory and file must say the same.
  RezTextMap text_map;
  std::string failure;
  if (!rez_property::Read_Both(bytes, with_size, true, text_map, failure)) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    __builtin_trap();
  }
  RezMapData built;
  std::string error;
  if (!Build_Rez_Map_Data(text_map, built, error)) return;
  std::vector<uint8_t> map_bytes = Serialize_Rez_Map(built);
  RezMapData read;
  // Whatever the builder writes, the reader accepts.
  if (!Parse_Rez_Map(map_bytes.data(), map_bytes.size(), read, error)) __builtin_trap();
  if (read.records.size() != text_map.records.size()) __builtin_trap();
}

void Check_Listing_Property(const uint8_t* data, size_t size) {
  rez_property::Draws draws(size, data + 1, size - 1);
  const std::string failure = rez_property::Check(draws, 8, (data[0] & 2) != 0);
  if (failure.empty()) return;
  std::fprintf(stderr, "%s\n", failure.c_str());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Check_Map_Round_Trip(data, size);
  Check_Listing_Property(data, size);
  return 0;
}
