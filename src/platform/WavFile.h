#pragma once
// RIFF/WAVE reading and writing. Depends on the standard library only, so the
// build-time tools can compile it on their own.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kestrio::wav {

enum class SampleFormat { Int16, Float32 };

struct Pcm {
  int channels = 0;
  int sampleRate = 0;
  SampleFormat format = SampleFormat::Int16;
  std::vector<int16_t> s16;  // interleaved, when format is Int16
  std::vector<float> f32;    // interleaved, when format is Float32
  std::size_t frames() const {
    if (channels <= 0) return 0;
    return (format == SampleFormat::Int16 ? s16.size() : f32.size()) / static_cast<std::size_t>(channels);
  }
};

// Accepts PCM 8/16/24/32-bit and IEEE float 32-bit, mono or stereo, plain or
// extensible headers. 8/24/32-bit integer data is widened to float. Returns
// false with a reason on anything malformed or truncated.
bool Decode(const uint8_t* bytes, std::size_t size, Pcm& out, std::string* error);
bool ReadFile(const std::string& path, Pcm& out, std::string* error);

// The 44-byte canonical header for 16-bit PCM or 32-bit float data.
void MakeHeader(uint8_t out[44], int channels, int sampleRate, SampleFormat format, uint32_t dataBytes);

// Writes a whole file; false when it cannot be written.
bool WriteFile16(const std::string& path, int channels, int sampleRate, const int16_t* samples, std::size_t frames);

}  // namespace kestrio::wav
