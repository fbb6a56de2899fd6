// Race simulation speed: an autopilot Endless race at full traffic and coins
// in 1/60 s frames. The "game_s_per_s" counter is game seconds simulated per
// wall-clock second (60 frames = one game second).
#include <benchmark/benchmark.h>

#include "BenchRace.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "app/HeadlessRace.h"

namespace {

void BM_EndlessRace(benchmark::State& state) {
  kestrio::log::SetStderr(false);
  kestrio::BenchRace race(11);
  auto& engine = race.engine;
  kestrio::Options& opts = race.opts;
  if (kestrio::StartHeadlessRace(opts, *engine) != 0) {
    state.SkipWithError("the race did not start");
    return;
  }
  // Past the start: the density clock reaches its top within half a minute.
  for (int i = 0; i < 60 * 30; ++i) engine->Step(1.0f / 60.0f);

  int64_t frames = 0;
  for (auto _ : state) {
    engine->Step(1.0f / 60.0f);
    ++frames;
  }
  state.SetItemsProcessed(frames);
  state.counters["game_s_per_s"] = benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
  engine->Quit();
}
BENCHMARK(BM_EndlessRace)->MinTime(2.0);

}  // namespace
