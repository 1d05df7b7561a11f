// Loads a compressed sound through the resource manager: the input, after its first two bytes,
// is a sound's expanded bytes; zeros follow them (byte 1 shifted left by byte 0 mod 17: up to
// 16 MB, so that expansions can pass the allowance after a sound's chunks and the bytes a load
// buffer keeps). They are stored zlib-compressed as a sound record (type 3) of a packed set,
// before a small valid sound, and both are loaded with the sound's own expansion bound.
// A record that loads must be handed exactly its expanded bytes; a sound the WAV reader accepts
// must load when its expanded bytes are within the allowance; the valid sound always loads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/resource/rez_fuzz_support.h"
#include "platform/audio/wav_reader.h"
#include "runtime/src/sound/sound_sample.h"
#include "tools/writers/wav_writer.h"

namespace {

constexpr uint32_t kFuzzed = 0x33000001;
constexpr uint32_t kValid = 0x33000002;

// Sound records are judged by the sound's own expansion bound.
rez_fuzz::Recording_Handler<CSoundSample_Handler> g_Handler;

const std::vector<uint8_t>& Valid_Sound() {
  static const std::vector<uint8_t> sound = writers::EncodeWav(std::vector<int16_t>(300, 1000), 1, 22050);
  return sound;
}

// Whether the id loads; when it does, it must have been handed `expected`.
bool Loads_As(CRezMgr& manager, uint32_t id, const std::vector<uint8_t>& expected) {
  const auto* loaded = static_cast<const rez_fuzz::Recorded_Bytes*>(manager.Get_Resource(id, kRezType_Sound));
  if (loaded == nullptr) return false;
  if (loaded->m_Bytes != expected) __builtin_trap();
  manager.FreeResource(id);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t zeros = size_t{data[1]} << (data[0] % 17);
  std::vector<uint8_t> plain(data + 2, data + size);
  plain.resize(plain.size() + zeros, 0);

  std::vector<writers::PackRecord> records(2);
  records[0].id = kFuzzed;
  records[0].name = "snd/fuzzed";
  records[0].data = plain;
  records[1].id = kValid;
  records[1].name = "snd/valid";
  records[1].data = Valid_Sound();
  for (writers::PackRecord& record : records) {
    record.type = kRezType_Sound;
    record.compress = true;
  }
  std::vector<writers::OutFile> files;
  if (!writers::BuildPackedSet(0, records, files) || files.size() != 1) __builtin_trap();
  rez_fuzz::Write_Packed_File(files[0].bytes);

  CRezMgr manager;
  if (!manager.Init(rez_fuzz::Root().c_str())) __builtin_trap();
  manager.SetTypeHandler(kRezType_Sound, &g_Handler);
  const bool loaded = Loads_As(manager, kFuzzed, plain);
  if (!Loads_As(manager, kValid, Valid_Sound())) __builtin_trap();
  manager.Term();

  // The bound refuses nothing the player would read, but for bytes past the allowance.
  if (!loaded && plain.size() <= kRezTrailingAllowance) {
    plat::Wav_Pcm pcm;
    if (plat::Read_Wav(plain.data(), plain.size(), &pcm)) __builtin_trap();
  }
  return 0;
}
