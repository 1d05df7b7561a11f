// The expansion of a damaged compressed sound whose head never tells its bound: "RIFF", a size,
// "WAVE" and 8 MB of zeros, which read as empty chunks. The sound's bound is asked as the bytes
// come; the counter ratio_to_inflate is the load's time over plain zlib uncompress of the same
// bytes, measured in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/src/libksresource/ksresourcemgr.h"
#include "runtime/src/sound/sound_sample.h"
#include "tools/writers/content_files.h"
#include "tools/writers/pack_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kId = 0x22000001;
constexpr size_t kZeros = 8u << 20;

Bytes Endless_Head_Sound() {
  Bytes wav = {'R', 'I', 'F', 'F', 0xF0, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E'};
  wav.resize(wav.size() + kZeros, 0);
  return wav;
}

double Raw_Inflate_Seconds(const Bytes& stored, size_t size) {
  Bytes out(size);
  const auto start = Clock::now();
  uLongf length = out.size();
  uncompress(out.data(), &length, stored.data(), stored.size());
  benchmark::DoNotOptimize(out.data());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_EndlessSoundHeadExpansion(benchmark::State& state) {
  char pattern[] = "/tmp/vt_sound_bound_bench_XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string root = std::string(pattern) + "/";
  writers::PackRecord record;
  record.id = kId;
  record.type = 3;
  record.name = "endless.wav";
  record.data = Endless_Head_Sound();
  record.compress = true;
  Bytes stored;
  writers::Compress(record.data, stored);
  std::vector<writers::OutFile> files;
  writers::BuildPackedSet(0, {record}, files);
  for (const writers::OutFile& file : files) writers::WriteWholeFile(root + file.path, file.bytes);
  CSoundSample_Handler handler;
  CRezMgr manager;
  if (!manager.Init(root.c_str())) {
    state.SkipWithError("resource manager did not start");
    return;
  }
  manager.SetTypeHandler(3, &handler);
  double raw = 0;
  double loads = 0;
  for (auto _ : state) {
    raw += Raw_Inflate_Seconds(stored, record.data.size());
    const auto start = Clock::now();
    if (manager.Get_Resource(kId, 3)) manager.FreeResource(kId);
    loads += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["ratio_to_inflate"] = raw > 0 ? loads / raw : 0;
  manager.Term();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_EndlessSoundHeadExpansion)->Unit(benchmark::kMillisecond);

}  // namespace
