#pragma once
// Measurements on rendered or synthesized audio for the audio tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/AudioSystem.h"
#include "platform/GameObject.h"
#include "platform/WavFile.h"

namespace kestrio::test {

// Closes the audio system (and with it the file output) and reads back what
// it wrote to `path`.
inline wav::Pcm FinishRender(const std::string& path) {
  AudioSystem::Shutdown();
  wav::Pcm pcm;
  std::string error;
  EXPECT_TRUE(wav::ReadFile(path, pcm, &error)) << error;
  return pcm;
}

// How many audio sources an object carries.
inline int AudioSourcesOn(const GameObject& o) {
  int n = 0;
  for (const auto& c : o.components())
    if (dynamic_cast<const AudioSource*>(c.get())) ++n;
  return n;
}

// One channel of a stretch of interleaved 16-bit audio, as floats.
inline std::vector<float> Channel(const wav::Pcm& pcm, int channel, double from, double to) {
  std::vector<float> out;
  std::size_t a = static_cast<std::size_t>(from * pcm.sampleRate), b = static_cast<std::size_t>(to * pcm.sampleRate);
  b = std::min(b, pcm.frames());
  for (std::size_t i = a; i < b; ++i) {
    std::size_t k = i * pcm.channels + channel;
    out.push_back(pcm.format == wav::SampleFormat::Int16 ? pcm.s16[k] / 32768.0f : pcm.f32[k]);
  }
  return out;
}

inline double Rms(const std::vector<float>& x) {
  double sum = 0;
  for (float v : x) sum += double(v) * v;
  return x.empty() ? 0 : std::sqrt(sum / x.size());
}

inline double Peak(const std::vector<float>& x) {
  double m = 0;
  for (float v : x) m = std::max(m, double(std::fabs(v)));
  return m;
}

// Frequency from the count of sign changes (a clean tone crosses twice a cycle).
inline double ZeroCrossingHz(const std::vector<float>& x, int rate) {
  int crossings = 0;
  for (std::size_t i = 1; i < x.size(); ++i) crossings += (x[i - 1] < 0) != (x[i] < 0);
  return x.empty() ? 0 : crossings * 0.5 * rate / x.size();
}

// Amplitude of one frequency (Goertzel), comparable across frequencies.
inline double ToneLevel(const std::vector<float>& x, double hz, int rate) {
  double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
  for (float v : x) {
    double s = v + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  return x.empty() ? 0 : 2 * std::sqrt(std::max(0.0, power)) / x.size();
}

inline std::unique_ptr<AudioClip> SineClip(double hz, double seconds, float amplitude = 0.5f, int rate = 44100) {
  std::vector<float> s(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
  return std::make_unique<AudioClip>("sine" + std::to_string(int(hz)), 1, rate, std::move(s));
}

}  // namespace kestrio::test
