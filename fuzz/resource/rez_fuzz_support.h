#pragma once
// Shared set-up of the fuzz targets that run a resource manager over a packed set: a content
// folder of their own, load buffers and prefetch pools small enough that starting a manager
// for every input costs little, the packed file written afresh for each input, and resources
// that keep the bytes their load was handed.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "runtime/src/core/streams.h"
#include "runtime/src/libksresource/ksresourcemgr.h"
#include "tools/writers/pack_writer.h"

namespace rez_fuzz {

// The folder (ending in "/") the targets' pack set lives in, made at the first call; the
// manager's buffers are made small then. The default prefetch pools alone are 16 MB, zero-filled
// at every start; the records fed here are far smaller, and buffers grow when a load needs it.
inline const std::string& Root() {
  static const std::string root = [] {
    char pattern[] = "/tmp/vt_fuzz_rez_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) __builtin_trap();
    plat::Set_File_Sync(false);
    RezMgr_Prefetch_Buffer_Size.Value = 4096;
    RezMgr_UnCompress_Buffer_Size.Value = 4096;
    RezMgr_Prefetch_MemStream_Chunk_Size.Value = 1024;
    RezMgr_Prefetch_MemStream_Chunk_Count.Value = 16;
    return std::string(made) + "/";
  }();
  return root;
}

// Writes the bytes as pack set 0's packed file and removes its map, so that the manager builds
// a fresh one (the file's time may not move within the clock's step).
inline void Write_Packed_File(const std::vector<uint8_t>& file) {
  const std::string path = Root() + writers::PackedFileName(0);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  unlink((Root() + "pack_map.map").c_str());
}

// A resource holding the bytes its load was handed; the load fails when fewer can be read.
class Recorded_Bytes : public CRezResource {
 public:
  bool Load(CStream* stream, uint32_t* size) override {
    m_Bytes.assign(*size, 0);
    return *size == 0 || stream->Read(m_Bytes.data(), *size) == *size;
  }
  void Free() override { m_Bytes.clear(); }
  std::vector<uint8_t> m_Bytes;
};

// A type handler whose resources are recorded: Handler gives every other answer (its expansion
// bound).
template <class Handler>
class Recording_Handler : public Handler {
 public:
  CRezResource* Create() override { return new Recorded_Bytes; }
  void Destroy(CRezResource* resource) override { delete resource; }
};

}  // namespace rez_fuzz
