#include "platform/audio/wav_reader.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace plat {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint16_t kMaxChannels = 8;
constexpr size_t kFirstChunk = 12;   // after "RIFF", the form size and "WAVE"
constexpr size_t kChunkHeader = 8;   // the chunk's id and size

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Format {
  bool found = false;
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t block_align = 0;
  uint16_t bits = 0;
  uint16_t sub_tag = 0;  // first word of the extensible sub-format GUID
};

bool Parse_Format(const uint8_t* p, uint32_t size, Format* fmt) {
  if (size < 16) return false;
  fmt->tag = Get16(p);
  fmt->channels = Get16(p + 2);
  fmt->rate = Get32(p + 4);
  fmt->block_align = Get16(p + 12);
  fmt->bits = Get16(p + 14);
  if (fmt->tag == kFormatExtensible) {
    if (size < 40) return false;
    fmt->sub_tag = Get16(p + 24);
  }
  fmt->found = true;
  return true;
}

// Integer PCM of 8, 16, 24 or 32 bits and 32-bit float, plain or in the extensible layout, with
// 1 to 8 channels: what SDL's WAV loader takes in uncompressed form.
bool Format_Supported(const Format& fmt) {
  const uint16_t tag = fmt.tag == kFormatExtensible ? fmt.sub_tag : fmt.tag;
  const bool pcm = tag == kFormatPcm && (fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32);
  const bool floats = tag == kFormatFloat && fmt.bits == 32;
  return (pcm || floats) && fmt.channels >= 1 && fmt.channels <= kMaxChannels &&
         fmt.block_align == fmt.channels * (fmt.bits / 8) && fmt.rate >= kWavMinRate && fmt.rate <= kWavMaxRate;
}

// SDL's WAV loader reads the forms laid out afresh here from checked chunks; these hints keep it
// from second-guessing them. They are set once, as the program starts and before any decode: a
// hint set while memory runs short can leave SDL's table of hints unusable, and every later hint
// call would fail on it. The wrapper of SDL's allocator goes in with them.
[[maybe_unused]] const bool g_Sdl_Prepared = [] {
  Watch_Sdl_Allocations();
  SDL_SetHint(SDL_HINT_WAVE_RIFF_CHUNK_SIZE, "ignore");
  SDL_SetHint(SDL_HINT_WAVE_FACT_CHUNK, "ignore");
  return true;
}();

// An SDL call failed: where one of its allocations on this thread could not be had since
// `failures` were counted, memory ran out as it does for the program's, whatever SDL says.
void Throw_If_Sdl_Ran_Out_Of_Memory(uint64_t failures) {
  if (Sdl_Allocation_Failures() != failures) throw std::bad_alloc();
}

// SDL's samples as 16-bit frames of one or two channels. A conversion that needs no more room
// than the samples take runs in SDL's buffer; one that does (8 bits by way of floats) runs in
// the frames themselves.
bool Convert_To_Frames(const SDL_AudioSpec& spec, Uint8* samples, Uint32 length, Wav_Pcm* out) {
  const Uint8 channels = spec.channels >= 2 ? 2 : 1;
  SDL_AudioCVT convert{};
  const uint64_t failures = Sdl_Allocation_Failures();
  if (SDL_BuildAudioCVT(&convert, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, channels, spec.freq) < 0) {
    Throw_If_Sdl_Ran_Out_Of_Memory(failures);
    return false;
  }
  convert.buf = samples;
  convert.len = static_cast<int>(length);
  if (convert.len_mult > 1) {
    out->frames.resize((size_t{length} * size_t(convert.len_mult) + 1) / 2);
    std::memcpy(out->frames.data(), samples, length);
    convert.buf = reinterpret_cast<Uint8*>(out->frames.data());
  }
  if (convert.needed && SDL_ConvertAudio(&convert) != 0) {
    Throw_If_Sdl_Ran_Out_Of_Memory(failures);
    return false;
  }
  const size_t bytes = convert.needed ? size_t(convert.len_cvt) : size_t(length);
  const size_t values = bytes / (2u * channels) * channels;
  if (values == 0) return false;
  if (convert.buf == samples) {
    const int16_t* converted = reinterpret_cast<const int16_t*>(samples);
    out->frames.assign(converted, converted + values);
  } else {
    out->frames.resize(values);
  }
  out->channels = channels;
  out->rate = spec.freq;
  return true;
}

// SDL loads the samples and converts them to 16-bit, more than two channels mixed down to two.
bool Decode_With_Sdl(const void* data, size_t size, Wav_Pcm* out) {
  if (size > INT32_MAX) return false;
  const uint64_t failures = Sdl_Allocation_Failures();
  SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
  SDL_AudioSpec spec{};
  Uint8* loaded = nullptr;
  Uint32 length = 0;
  if (source == nullptr || SDL_LoadWAV_RW(source, 1, &spec, &loaded, &length) == nullptr) {
    Throw_If_Sdl_Ran_Out_Of_Memory(failures);
    return false;
  }
  const std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> samples(loaded, SDL_FreeWAV);
  return Convert_To_Frames(spec, samples.get(), length, out);
}

// Where the RIFF form says it ends: its declared size, or the end of the buffer when that
// size runs past it.
size_t Form_End(const uint8_t* bytes, size_t size) {
  const uint64_t declared = uint64_t(Get32(bytes + 4)) + 8;
  return declared < size ? static_cast<size_t>(declared) : size;
}

bool Refuse(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// The header of the chunk at `pos`: its id and the size it states.
Wav_Chunk Chunk_At(const uint8_t* bytes, uint64_t pos) {
  Wav_Chunk chunk;
  std::memcpy(chunk.id, bytes + pos, 4);
  chunk.position = pos;
  chunk.size = Get32(bytes + pos + 4);
  return chunk;
}

// The chunks of a RIFF/WAVE form in the order the reader takes them, from the first after
// "WAVE". Chunks are padded to an even length; a pad byte missing at the very end of the bytes or
// of the form is tolerated, so none is skipped there. The form ends at its stated end once it
// has given the format and the samples: a record handed over from a shared file carries the
// bytes after it, which are no chunks of it. A stated end that falls short (a common writer's
// slip, or 0 left by a streaming writer) is walked past until both are met.
class Chunk_Walk {
 public:
  // `size`: the bytes in all (UINT64_MAX while they are not all there).
  Chunk_Walk(const uint8_t* bytes, uint64_t form_end, uint64_t size)
      : m_Bytes(bytes), m_Form_End(form_end), m_Size(size) {}

  uint64_t Position() const { return m_Position; }
  bool Over() const { return m_Position >= m_Form_End && m_Format && m_Samples; }

  // The chunk whose header lies at the position; the walk moves on past it.
  Wav_Chunk Take() {
    const Wav_Chunk chunk = Chunk_At(m_Bytes, m_Position);
    m_Format = m_Format || std::memcmp(chunk.id, "fmt ", 4) == 0;
    m_Samples = m_Samples || std::memcmp(chunk.id, "data", 4) == 0;
    m_Position = chunk.End();
    if ((chunk.size & 1) && m_Position < m_Size && m_Position != m_Form_End) ++m_Position;
    return chunk;
  }

 private:
  const uint8_t* m_Bytes;
  uint64_t m_Form_End;
  uint64_t m_Size;
  uint64_t m_Position = kFirstChunk;
  bool m_Format = false;
  bool m_Samples = false;
};

using Form_Bytes = std::vector<uint8_t, Counted_Allocator<uint8_t>>;

// A RIFF/WAVE form of just a "fmt " and a "data" chunk with the given bodies, in counted memory;
// empty when it would not fit a RIFF form's 32-bit size.
Form_Bytes Plain_Form(const uint8_t* format, uint32_t format_bytes, const uint8_t* samples, uint32_t sample_bytes) {
  const uint64_t padded_format = uint64_t{format_bytes} + (format_bytes & 1);
  const uint64_t total = kFirstChunk + kChunkHeader + padded_format + kChunkHeader + sample_bytes;
  if (total - 8 > UINT32_MAX) return {};
  Form_Bytes form;
  form.reserve(static_cast<size_t>(total));
  auto put = [&form](const void* from, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(from);
    form.insert(form.end(), p, p + count);
  };
  auto put32 = [&put](uint64_t value) {
    const uint8_t le[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    put(le, 4);
  };
  put("RIFF", 4);
  put32(total - 8);
  put("WAVEfmt ", 8);
  put32(format_bytes);
  put(format, format_bytes);
  if (format_bytes & 1) form.push_back(0);
  put("data", 4);
  put32(sample_bytes);
  put(samples, sample_bytes);
  return form;
}

std::string Format_Problem(const Format& fmt) {
  const uint16_t tag = fmt.tag == kFormatExtensible ? fmt.sub_tag : fmt.tag;
  return "its samples are in a form the player does not play (format " + std::to_string(tag) + ", " +
         std::to_string(fmt.channels) + " channel(s) of " + std::to_string(fmt.bits) + " bits, block " +
         std::to_string(fmt.block_align) + ", " + std::to_string(fmt.rate) + " Hz)";
}

bool Read_Chunks(const void* data, size_t size, Wav_Pcm* out, std::string* why) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (!data || size < kFirstChunk || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    return Refuse(why, "it does not begin with \"RIFF\", a size and \"WAVE\"");
  }

  Format fmt;
  const uint8_t* format_body = nullptr;
  uint32_t format_bytes = 0;
  const uint8_t* samples = nullptr;
  uint32_t sample_bytes = 0;
  Chunk_Walk walk(bytes, Form_End(bytes, size), size);
  while (size - walk.Position() >= kChunkHeader && !walk.Over()) {
    const Wav_Chunk chunk = walk.Take();
    const uint64_t body = chunk.Body();
    if (chunk.size > size - body) {
      return Refuse(why, Wav_Chunk_Statement(chunk) + " where " + std::to_string(size - body) + " follow");
    }
    if (std::memcmp(chunk.id, "fmt ", 4) == 0) {
      if (fmt.found) return Refuse(why, "it has a second \"fmt \" chunk");
      if (!Parse_Format(bytes + body, chunk.size, &fmt)) {
        return Refuse(why, "its \"fmt \" chunk of " + std::to_string(chunk.size) + " bytes is too short");
      }
      format_body = bytes + body;
      format_bytes = chunk.size;
    } else if (std::memcmp(chunk.id, "data", 4) == 0) {
      if (samples) return Refuse(why, "it has a second \"data\" chunk");
      samples = bytes + body;
      sample_bytes = chunk.size;
    }
  }
  if (!fmt.found) return Refuse(why, "it has no \"fmt \" chunk");
  if (!samples) return Refuse(why, "it has no \"data\" chunk");
  if (!Format_Supported(fmt)) return Refuse(why, Format_Problem(fmt));
  if (sample_bytes / fmt.block_align == 0) return Refuse(why, "its \"data\" chunk holds no whole frame");
  // The decoder is handed the two chunks found here, laid out afresh, so that it reads the very
  // samples checked here whatever else the file holds.
  const Form_Bytes form = Plain_Form(format_body, format_bytes, samples, sample_bytes);
  if (form.empty() || !Decode_With_Sdl(form.data(), form.size(), out)) {
    *out = Wav_Pcm{};
    return Refuse(why, "its samples cannot be decoded");
  }
  return true;
}

}  // namespace

bool Read_Wav(const void* data, size_t size, Wav_Pcm* out, std::string* why, bool* out_of_memory) {
  *out = Wav_Pcm{};
  if (out_of_memory) *out_of_memory = false;
  try {
    return Read_Chunks(data, size, out, why);
  } catch (const std::bad_alloc&) {
    *out = Wav_Pcm{};
    if (out_of_memory) *out_of_memory = true;
    return false;
  }
}

std::string Wav_Chunk_Statement(const Wav_Chunk& chunk) {
  // The id in quotes, each byte that is no printable character as "?".
  std::string name;
  for (uint8_t c : chunk.id) name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return "its \"" + name + "\" chunk at byte " + std::to_string(chunk.position) + " states " +
         std::to_string(chunk.size) + " bytes";
}

Wav_Extent Find_Wav_Extent(const uint8_t* head, size_t available, uint64_t* end, Wav_Chunk* last) {
  const size_t riff = std::min<size_t>(available, 4);
  const size_t wave = available > 8 ? std::min<size_t>(available - 8, 4) : 0;
  if (std::memcmp(head, "RIFF", riff) != 0 || std::memcmp(head + 8, "WAVE", wave) != 0) return Wav_Extent::Not_Wav;
  if (available < kFirstChunk) return Wav_Extent::Need_More;
  // The reader's walk, over bytes whose number is not known yet.
  const uint64_t form_end = uint64_t{Get32(head + 4)} + 8;
  Chunk_Walk walk(head, form_end, UINT64_MAX);
  Wav_Chunk chunk;
  while (!walk.Over() && walk.Position() + kChunkHeader <= available) chunk = walk.Take();
  if (last) *last = chunk;
  if (!walk.Over()) return Wav_Extent::Need_More;
  *end = std::max(form_end, walk.Position());
  return Wav_Extent::Known;
}

}  // namespace plat
