// Cost of the per-frame audio pass: pushing settings for a race's worth of
// sources (some positional, all changing every frame) and advancing playback.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/Audio.h"
#include "platform/Engine.h"

namespace kestrio {
namespace {

void BM_AudioFrame(benchmark::State& state) {
  AudioSystem::Install({AudioOutput::None});
  std::vector<float> pcm(44100);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = 0.5f * std::sin(i * 0.0627f);
  AudioClip clip("bench", 1, 44100, std::move(pcm));
  {
    Engine engine;
    engine.CreateObject("camera").AddComponent<AudioListener>();
    std::vector<AudioSource*> sources;
    for (int i = 0; i < state.range(0); ++i) {
      GameObject& o = engine.CreateObject("speaker");
      o.transform().SetPosition({float(i % 5), 0, float(i)});
      AudioSource& s = o.AddComponent<AudioSource>();
      s.clip = &clip;
      s.loop = true;
      s.spatialBlend = i % 2 ? 1.0f : 0.0f;
      s.Play();
      sources.push_back(&s);
    }
    int frame = 0;
    for (auto _ : state) {
      ++frame;
      for (AudioSource* s : sources) s->volume = 0.5f + 0.001f * (frame % 100);
      AudioSystem::Current().Update();
      AudioSystem::Current().Advance(1.0 / 60);
    }
  }
}
BENCHMARK(BM_AudioFrame)->Arg(16)->Arg(64);

}  // namespace
}  // namespace kestrio
