#pragma once
// A clip of PCM samples held in memory. Clips from assets are cached by path
// and live for the whole process; load them when a scene starts, not per frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrio {

enum class AudioSampleFormat { Int16, Float32 };

class AudioClip {
 public:
  // Interleaved samples; channels is 1 or 2.
  AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);
  AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // A WAV asset by path ("Sounds/coin"; ".wav" is tried when the path has no
  // extension), resolved through the asset roots. Cached, failures included:
  // a missing or damaged file logs one warning and yields null.
  static const AudioClip* Load(std::string_view path);
  // A WAV file outside the assets (not cached).
  static std::unique_ptr<AudioClip> FromFile(const std::string& filePath, std::string* error = nullptr);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return sampleRate_; }
  std::size_t samples() const { return frames_; }  // frames, as channels share a sample index
  float length() const { return sampleRate_ > 0 ? static_cast<float>(static_cast<double>(frames_) / sampleRate_) : 0; }
  AudioSampleFormat format() const { return format_; }
  const int16_t* pcm16() const { return s16_.data(); }   // Int16 clips
  const float* pcmFloat() const { return f32_.data(); }  // Float32 clips
  float SampleAt(std::size_t frame, int channel) const;  // normalised to [-1, 1]

 private:
  std::string name_;
  int channels_;
  int sampleRate_;
  std::size_t frames_;
  AudioSampleFormat format_;
  std::vector<int16_t> s16_;
  std::vector<float> f32_;
};

}  // namespace kestrio
