/*
 * Renders a SoundSpec into 16-bit PCM and wraps it in a RIFF/WAVE byte image. SynthesizeSound
 * checks the spec's ranges, then lets AddLayer add each layer into a shared stereo- or
 * mono-interleaved double buffer, and finally clamps and scales the sum to int16. EncodeWav packs
 * those samples as little-endian bytes for EncodeWavSamples, which writes the 44-byte header.
 * WriteWavSound chains the two and reports a rejected spec as false.
 */
#include "tools/writers/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace writers {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

void Put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Deterministic white noise in -1..1, independent of any global generator.
struct Noise {
  uint32_t state;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

double Oscillator(Waveform wave, double phase, Noise& noise) {
  double cycle = phase / kTwoPi;
  // Position within the current cycle, in [0,1); the square, triangle and saw shapes are drawn
  // from it.
  double frac = cycle - std::floor(cycle);
  switch (wave) {
    case Waveform::Sine: return std::sin(phase);
    case Waveform::Square: return frac < 0.5 ? 1.0 : -1.0;
    // Rises -1→1 over the first half cycle and falls back: frac 0.25 gives 0, 0.5 gives 1, 0.75
    // gives 0.
    case Waveform::Triangle: return frac < 0.5 ? 4.0 * frac - 1.0 : 3.0 - 4.0 * frac;
    case Waveform::Saw: return 2.0 * frac - 1.0;
    case Waveform::Noise: return noise.Next();
  }
  return 0.0;
}

double Envelope(const ToneLayer& layer, double t) {
  double env = 1.0;
  // Linear fade-in, e.g. attack 0.002 at t 0.001 gives 0.5.
  if (layer.attack > 0.0 && t < layer.attack) env *= t / layer.attack;
  double left = layer.seconds - t;
  // With seconds 0.1 and release 0.01, t 0.095 leaves 0.005 and scales by 0.5.
  if (layer.release > 0.0 && left < layer.release) env *= std::max(0.0, left / layer.release);
  if (layer.decay > 0.0) env *= std::exp(-layer.decay * t);
  if (layer.tremoloDepth > 0.0)
    env *= 1.0 - layer.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * layer.tremoloHz * t));
  return env;
}

void AddLayer(const ToneLayer& layer, int rate, int channels, std::vector<double>& mix) {
  const size_t total = mix.size() / channels;
  const size_t first = static_cast<size_t>(std::llround(layer.start * rate));
  const size_t count = static_cast<size_t>(std::llround(layer.seconds * rate));
  const double pan = std::clamp(layer.pan, -1.0, 1.0);
  // Mono uses only gain[0] = 1; in stereo, pan 0.5 gives left 0.5, right 1, and pan 0 leaves both
  // at full level.
  const double gain[2] = {channels == 2 ? std::min(1.0, 1.0 - pan) : 1.0, std::min(1.0, 1.0 + pan)};
  const double ratio = layer.startHz > 0.0 ? layer.endHz / layer.startHz : 1.0;
  // One-pole smoothing coefficient; with no cutoff it is 1, so filtered simply equals the raw
  // value.
  const double alpha = layer.lowpassHz > 0.0 ? 1.0 - std::exp(-kTwoPi * layer.lowpassHz / rate) : 1.0;
  // Per-layer generator seeded from the layer, so noise never depends on other layers or earlier
  // calls.
  Noise noise{layer.seed};
  double phase = 0.0;
  double filtered = 0.0;
  // Samples past the sound's end are dropped rather than growing the buffer.
  for (size_t i = 0; i < count && first + i < total; ++i) {
    double t = static_cast<double>(i) / rate;
    // Exponential sweep: 200→800 Hz reaches 400 Hz halfway through the layer.
    double hz = layer.startHz * std::pow(ratio, t / layer.seconds);
    double value = Oscillator(layer.wave, phase, noise);
    filtered += alpha * (value - filtered);
    double sample = filtered * layer.amplitude * Envelope(layer, t);
    for (int c = 0; c < channels; ++c) mix[(first + i) * channels + c] += sample * gain[c];
    // Phase advances after the sample and stays in [0, 2π), so a sweep changes pitch without a
    // jump in the waveform.
    phase = std::fmod(phase + kTwoPi * hz / rate, kTwoPi);
  }
}

bool SpecInRange(const SoundSpec& spec) {
  if (spec.rate < 4000 || spec.rate > 192000 || (spec.channels != 1 && spec.channels != 2)) return false;
  // Written as !(x > 0) so NaN is rejected too.
  if (!(spec.seconds > 0.0) || spec.seconds > 600.0) return false;
  for (const ToneLayer& l : spec.layers)
    if (!(l.seconds > 0.0) || l.start < 0.0 || l.startHz < 0.0 || l.endHz < 0.0) return false;
  return true;
}

}  // namespace

std::vector<int16_t> SynthesizeSound(const SoundSpec& spec) {
  if (!SpecInRange(spec)) return {};
  // At least one frame, even when seconds*rate rounds to 0.
  size_t frames = std::max<size_t>(1, static_cast<size_t>(std::llround(spec.seconds * spec.rate)));
  std::vector<double> mix(frames * spec.channels, 0.0);
  for (const ToneLayer& layer : spec.layers) AddLayer(layer, spec.rate, spec.channels, mix);
  std::vector<int16_t> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i)
    out[i] = static_cast<int16_t>(std::lrint(std::clamp(mix[i], -1.0, 1.0) * 32767.0));
  return out;
}

Bytes EncodeWav(const std::vector<int16_t>& frames, int channels, int rate) {
  Bytes samples;
  samples.reserve(frames.size() * 2);
  // Two's-complement bits are kept as they are, low byte first.
  for (int16_t v : frames) Put16(samples, static_cast<uint16_t>(v));
  return EncodeWavSamples(samples, channels, 16, rate);
}

Bytes EncodeWavSamples(const Bytes& samples, int channels, int bits, int rate) {
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size());
  const uint16_t block_align = static_cast<uint16_t>(channels * (bits / 8));
  Bytes out;
  out.reserve(44 + data_bytes + 1);
  PutTag(out, "RIFF");
  // 36 covers "WAVE", the 24-byte fmt chunk and the data chunk header; the pad byte counts here
  // but not in the data size.
  Put32(out, 36 + data_bytes + (data_bytes & 1));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint16_t>(channels));
  Put32(out, static_cast<uint32_t>(rate));
  // Bytes per second, e.g. 22050 Hz stereo 16-bit: 22050 × 4 = 88200.
  Put32(out, static_cast<uint32_t>(rate) * block_align);
  Put16(out, block_align);
  Put16(out, static_cast<uint16_t>(bits));
  PutTag(out, "data");
  Put32(out, data_bytes);
  out.insert(out.end(), samples.begin(), samples.end());
  if (data_bytes & 1) out.push_back(0);
  return out;
}

void Patch32(Bytes& bytes, size_t at, uint32_t value) {
  // Indexing is unchecked, so at+4 must not exceed bytes.size().
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

bool WriteWavSound(const SoundSpec& spec, Bytes& out) {
  std::vector<int16_t> frames = SynthesizeSound(spec);
  // On failure `out` is left untouched.
  if (frames.empty()) return false;
  out = EncodeWav(frames, spec.channels, spec.rate);
  return true;
}

}  // namespace writers
