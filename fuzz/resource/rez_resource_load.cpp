// Loads resources from a damaged packed set: the first byte picks whether the input is the data
// after a fixed listing (raw and compressed records, one running past the end) or the whole
// packed file, listing and all. Every listed id is then asked for and opened as a raw file; a
// resource that loads must have been handed exactly its record's size, read in full.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/resource/rez_fuzz_support.h"
#include "runtime/src/libksresource/ksresourcemgr.h"
#include "tools/writers/pack_writer.h"

namespace {

constexpr uint32_t kIds[] = {0x22000001, 0x22000002, 0x22000003, 0x22000004};

rez_fuzz::Recording_Handler<CRezTypeHandler> g_Handler;

// The listing of a packed set of four records, up to and with its terminating byte.
const std::vector<uint8_t>& Listing() {
  static const std::vector<uint8_t> listing = [] {
    std::vector<writers::PackRecord> records(4);
    for (size_t i = 0; i < records.size(); ++i) {
      records[i].id = kIds[i];
      records[i].type = 2;
      records[i].name = "data_" + std::to_string(i);
      records[i].data.assign(40 + 30 * i, static_cast<uint8_t>(i));
      records[i].compress = i % 2 == 1;
    }
    std::vector<writers::OutFile> files;
    if (!writers::BuildPackedSet(0, records, files) || files.empty()) __builtin_trap();
    std::vector<uint8_t> bytes = files[0].bytes;
    size_t end = 0;
    while (end < bytes.size() && bytes[end] != writers::kPackedMapTerminator) ++end;
    bytes.resize(end + 1);
    return bytes;
  }();
  return listing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> file;
  if (data[0] & 1) {
    file.assign(data + 1, data + size);
  } else {
    file = Listing();
    file.insert(file.end(), data + 1, data + size);
  }
  rez_fuzz::Write_Packed_File(file);
  CRezMgr manager;
  if (!manager.Init(rez_fuzz::Root().c_str())) return 0;
  manager.SetTypeHandler(2, &g_Handler);
  for (uint32_t id : kIds) {
    if (manager.Get_Resource(id, 2) != nullptr) manager.FreeResource(id);
    if (CFileStream* raw = manager.OpenRawFile(id)) manager.CloseRawFile(raw);
  }
  manager.Term();
  return 0;
}
