/*
 * Holds decoded PCM in one of two sample vectors and tells the audio system when a clip appears or
 * goes away. Assets go from path to file to clip through a cache that also remembers failures,
 * while FromFile makes a clip its caller owns.
 */
#include "platform/AudioClip.h"

#include <unordered_map>

#include "platform/Assets.h"
#include "platform/AudioSystem.h"
#include "platform/Log.h"
#include "platform/WavFile.h"

namespace kestrio {
namespace {

// Takes channels by reference because it also repairs the member: an unsupported count becomes
// mono with no frames, so later divisions and indexing stay valid. It relies on name_ and
// channels_ being declared, and so initialised, before frames_.
std::size_t FramesOf(std::size_t count, int& channels, const std::string& name) {
  if (channels != 1 && channels != 2) {
    log::Warn("audio: clip " + name + " has " + std::to_string(channels) + " channels; only mono and stereo play");
    channels = 1;
    return 0;
  }
  return count / static_cast<std::size_t>(channels);
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      frames_(FramesOf(samples.size(), channels_, name_)), format_(AudioSampleFormat::Int16), s16_(std::move(samples)) {
  // Drops an incomplete last frame: 5 stereo samples make 2 frames, so 4 samples stay.
  s16_.resize(frames_ * channels_);
  AudioSystem::Current().ClipCreated(*this);
}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      frames_(FramesOf(samples.size(), channels_, name_)), format_(AudioSampleFormat::Float32), f32_(std::move(samples)) {
  f32_.resize(frames_ * channels_);
  AudioSystem::Current().ClipCreated(*this);
}

AudioClip::~AudioClip() { AudioSystem::Current().ClipDestroyed(*this); }

float AudioClip::SampleAt(std::size_t frame, int channel) const {
  // Out-of-range reads give silence, which also covers a clip without frames.
  if (frame >= frames_ || channel < 0 || channel >= channels_) return 0;
  std::size_t i = frame * channels_ + channel;
  return format_ == AudioSampleFormat::Int16 ? s16_[i] / 32768.0f : f32_[i];
}

std::unique_ptr<AudioClip> AudioClip::FromFile(const std::string& filePath, std::string* error) {
  wav::Pcm pcm;
  if (!wav::ReadFile(filePath, pcm, error)) return nullptr;
  if (pcm.format == wav::SampleFormat::Int16)
    return std::make_unique<AudioClip>(filePath, pcm.channels, pcm.sampleRate, std::move(pcm.s16));
  return std::make_unique<AudioClip>(filePath, pcm.channels, pcm.sampleRate, std::move(pcm.f32));
}

const AudioClip* AudioClip::Load(std::string_view path) {
  // Kept for the whole process: sources hold plain pointers to cached clips.
  static auto* cache = new std::unordered_map<std::string, std::unique_ptr<AudioClip>>();
  std::string key(path);
  if (auto it = cache->find(key); it != cache->end()) return it->second.get();
  std::optional<std::string> file = assets::Resolve(path);
  std::size_t slash = key.rfind('/'), dot = key.rfind('.');
  // Only a dot after the last slash counts: "v1.2/coin" has no extension, "v1/coin.wav" has one.
  bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!file && !hasExtension) file = assets::Resolve(key + ".wav");
  std::unique_ptr<AudioClip> clip;
  if (!file) {
    log::Warn("audio: no sound asset " + key);
  } else {
    std::string error;
    clip = FromFile(*file, &error);
    if (!clip) log::Warn("audio: cannot read " + key + ": " + error);
  }
  // FromFile named the clip after its file; from here on it carries the asset path, which is also
  // the cache key.
  if (clip) clip->name_ = key;
  const AudioClip* result = clip.get();
  (*cache)[key] = std::move(clip);
  return result;
}

}  // namespace kestrio
