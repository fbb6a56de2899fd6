// A race heard: the autopilot Endless race with every frame's sound pushed and
// rendered through the offline file output (arg 1) or the null output (arg 0).
// "game_s_per_s" is game seconds per wall-clock second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "BenchRace.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "app/AudioOut.h"
#include "app/HeadlessRace.h"

namespace {

void BM_EndlessRaceHeard(benchmark::State& state) {
  kestrio::log::SetStderr(false);
  kestrio::BenchRace race(11);
  auto& engine = race.engine;
  kestrio::Options& opts = race.opts;
  const std::string wav = "/tmp/kestrio_sound_bench_" + std::to_string(::getpid()) + ".wav";
  if (state.range(0)) opts.audioOut = wav;
  std::string error;
  if (kestrio::StartHeadlessRace(opts, *engine) != 0 ||
      !kestrio::AudioOut::Begin(opts, kestrio::AudioOut::Mode::Headless, &error)) {
    state.SkipWithError(("the race or its sound did not start: " + error).c_str());
    return;
  }
  auto frame = [&] {
    engine->Step(1.0f / 60.0f);
    kestrio::AudioOut::Frame(engine->time().unscaledDeltaTime);
  };
  for (int i = 0; i < 60 * 30; ++i) frame();

  int64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.SetItemsProcessed(frames);
  state.counters["game_s_per_s"] = benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
  kestrio::AudioOut::End();
  engine->Quit();
  std::remove(wav.c_str());
}
BENCHMARK(BM_EndlessRaceHeard)->Arg(0)->Arg(1)->MinTime(2.0);

}  // namespace
