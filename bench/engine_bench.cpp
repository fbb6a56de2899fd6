// Cost of the engine's own frame with a race-sized object count.
#include <benchmark/benchmark.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"

namespace kestrio {
namespace {

struct Idle : ComponentOf<Idle> {};

struct Ticker : ComponentOf<Ticker> {
  int n = 0;
  void OnFrame() override { ++n; }
  void OnPhysicsStep() override { ++n; }
};

// 200 objects, each with a component; `busy` of them override the per-frame callbacks.
void BM_EngineStep(benchmark::State& state) {
  log::SetStderr(false);
  Engine engine;
  const int busy = static_cast<int>(state.range(0));
  for (int i = 0; i < 200; ++i) {
    GameObject& o = engine.CreateObject("o");
    if (i < busy) o.AddComponent<Ticker>();
    else o.AddComponent<Idle>();
  }
  for (int i = 0; i < 10; ++i) engine.Step(1.0f / 60);
  for (auto _ : state) engine.Step(1.0f / 60);
  state.counters["sim_x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineStep)->Arg(0)->Arg(20)->Arg(200);

// The same with 40 trigger volumes against a detector and a few running tweens.
void BM_EngineStepWithTriggers(benchmark::State& state) {
  log::SetStderr(false);
  Engine engine;
  GameObject& bike = engine.CreateObject("bike");
  bike.AddComponent<TriggerVolume>().detector = true;
  for (int i = 0; i < 200; ++i) {
    GameObject& o = engine.CreateObject("o");
    o.transform().SetPosition({0, 0, 10.0f + static_cast<float>(i)});
    if (i < 40) o.AddComponent<TriggerVolume>();
    else o.AddComponent<Idle>();
  }
  float sink = 0;
  for (int i = 0; i < 8; ++i) engine.tweens().Float(0, 1, 1, [&sink](float v) { sink = v; }).SetLoops(-1);
  for (int i = 0; i < 10; ++i) engine.Step(1.0f / 60);
  for (auto _ : state) engine.Step(1.0f / 60);
  benchmark::DoNotOptimize(sink);
  state.counters["sim_x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineStepWithTriggers);

}  // namespace
}  // namespace kestrio
