/*
 * Converts between RIFF/WAVE bytes and sample vectors. Decode walks the chunks for the format and
 * the data, checks them together, then fills either s16 or f32. ReadFile loads a whole file for
 * Decode, while WriteFile16 puts the header from MakeHeader in front of its samples. Multi-byte
 * fields pass through byte-wise little-endian helpers, so host byte order and alignment do not
 * matter.
 */
#include "platform/WavFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace kestrio::wav {
namespace {

// The top byte is cast before the shift because as an int it would reach the sign bit from 0x80
// up. Bytes 44 AC 00 00 give 0xAC44, which is 44100.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i)); }
void Put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

// The output is not touched until every check has passed, so a failed call leaves the caller's Pcm
// as it was.
bool Decode(const uint8_t* bytes, std::size_t size, Pcm& out, std::string* error) {
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF/WAVE file");
  int channels = 0, rate = 0, bits = 0, tag = 0, blockAlign = 0;
  const uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  std::size_t pos = 12;
  // Requiring a full 8-byte chunk header keeps the subtraction for avail from wrapping below zero.
  while (pos + 8 <= size) {
    const uint8_t* chunk = bytes + pos;
    std::size_t chunkSize = U32(chunk + 4);
    std::size_t bodyAt = pos + 8;
    std::size_t avail = size - bodyAt;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16 || chunkSize > avail) return Fail(error, "bad fmt chunk");
      const uint8_t* f = bytes + bodyAt;
      tag = U16(f);
      channels = U16(f + 2);
      rate = static_cast<int>(U32(f + 4));
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (tag == 0xFFFE) {  // extensible: the sub-format's first two bytes carry the tag
        if (chunkSize < 40) return Fail(error, "bad extensible fmt chunk");
        tag = U16(f + 24);
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = bytes + bodyAt;
      // Writers interrupted mid-file leave a short or zero size; take what is there.
      dataSize = (chunkSize == 0 || chunkSize > avail) ? avail : chunkSize;
      // When the data comes before the format, the walk goes on to look for the format chunk.
      if (channels) break;
    }
    if (chunkSize > avail) break;
    // Chunks are padded to an even length: a 5-byte body moves the position by 6.
    pos = bodyAt + chunkSize + (chunkSize & 1);
  }
  if (!channels) return Fail(error, "no fmt chunk");
  if (!data) return Fail(error, "no data chunk");
  if (channels != 1 && channels != 2) return Fail(error, "only mono and stereo are supported");
  if (rate < 1000 || rate > 384000) return Fail(error, "unsupported sample rate");
  bool isFloat = tag == 3;
  if (!(tag == 1 || isFloat)) return Fail(error, "unsupported sample encoding");
  if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return Fail(error, "unsupported bits per sample");
  int bytesPer = bits / 8;
  // The loops below step by bytesPer, so samples must be tightly packed: 24-bit stereo needs 3 * 2
  // = 6.
  if (blockAlign != bytesPer * channels) return Fail(error, "inconsistent block alignment");
  std::size_t count = dataSize / bytesPer;
  // Drops a partial last frame: 7 bytes of 16-bit stereo hold 3 samples, of which 2 are kept.
  count -= count % channels;

  out = Pcm{};
  out.channels = channels;
  out.sampleRate = rate;
  if (bits == 16 && !isFloat) {
    out.format = SampleFormat::Int16;
    out.s16.resize(count);
    for (std::size_t i = 0; i < count; ++i) out.s16[i] = static_cast<int16_t>(U16(data + 2 * i));
    return true;
  }
  out.format = SampleFormat::Float32;
  out.f32.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t* s = data + i * bytesPer;
    float v = 0;
    if (isFloat) {
      uint32_t u = U32(s);
      std::memcpy(&v, &u, 4);
      if (!(v == v)) v = 0;  // NaN from a damaged file would poison the mix
    } else if (bits == 8) {
      // 8-bit samples are unsigned around 128: 0 becomes -1, 128 becomes 0 and 255 about 0.992.
      v = (static_cast<int>(s[0]) - 128) / 128.0f;
    } else if (bits == 24) {
      // The three bytes fill the top of a 32-bit word, so the shift back down extends the sign.
      // Bytes 00 00 80 give -8388608, which scales to -1.
      int32_t x = static_cast<int32_t>((s[0] << 8) | (s[1] << 16) | (static_cast<uint32_t>(s[2]) << 24)) >> 8;
      v = static_cast<float>(x / 8388608.0);
    } else {
      v = static_cast<float>(static_cast<int32_t>(U32(s)) / 2147483648.0);
    }
    out.f32[i] = v;
  }
  return true;
}

bool ReadFile(const std::string& path, Pcm& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file arrives with size 0, which Decode rejects before it reads a byte.
  return Decode(bytes.data(), bytes.size(), out, error);
}

void MakeHeader(uint8_t h[44], int channels, int sampleRate, SampleFormat format, uint32_t dataBytes) {
  int bits = format == SampleFormat::Int16 ? 16 : 32;
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own 8-byte prefix: 44 - 8 = 36 header bytes plus the data.
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, format == SampleFormat::Int16 ? 1 : 3);
  Put16(h + 22, static_cast<uint16_t>(channels));
  Put32(h + 24, static_cast<uint32_t>(sampleRate));
  // Bytes per second: 48000 Hz in 16-bit stereo gives 48000 * 2 * 16 / 8 = 192000.
  Put32(h + 28, static_cast<uint32_t>(sampleRate * channels * bits / 8));
  Put16(h + 32, static_cast<uint16_t>(channels * bits / 8));
  Put16(h + 34, static_cast<uint16_t>(bits));
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

bool WriteFile16(const std::string& path, int channels, int sampleRate, const int16_t* samples, std::size_t frames) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::size_t count = frames * static_cast<std::size_t>(channels);
  uint8_t header[44];
  MakeHeader(header, channels, sampleRate, SampleFormat::Int16, static_cast<uint32_t>(count * 2));
  bool ok = std::fwrite(header, 1, 44, f) == 44;
  std::vector<uint8_t> body(count * 2);
  for (std::size_t i = 0; i < count; ++i) Put16(&body[2 * i], static_cast<uint16_t>(samples[i]));
  ok = ok && std::fwrite(body.data(), 1, body.size(), f) == body.size();
  // fclose comes first in the expression so that the file is closed even after a failed write. Its
  // result also counts, since buffered bytes may reach the disk only then. A failure can leave a
  // partial file behind.
  return std::fclose(f) == 0 && ok;
}

}  // namespace kestrio::wav
