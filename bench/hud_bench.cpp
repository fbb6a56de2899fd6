// The HUD's cost: its refresh in one physics step of a running career race
// (gauges, goal text, checkpoint bar), and building its widget tree from the
// layout asset at the start of a race.
#include <benchmark/benchmark.h>

#include <memory>

#include "data/MissionManager.h"
#include "hud/HUDManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "sim/BikeController.h"
#include "flow/GameManager.h"
#include "platform/ui/UiCanvas.h"
#include "scenes/HudLayout.h"
#include "app/CommandLine.h"
#include "app/HeadlessRace.h"

namespace {

using namespace kestrio;

struct Race {
  std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(":memory:");
  std::unique_ptr<Engine> engine;
  bool ok = false;
  Race() {
    log::SetStderr(false);
    engine = std::make_unique<Engine>(EngineConfig{});
    engine->SetStore(store.get());
    Options opts;
    opts.race = 1;
    opts.autopilot = true;
    ok = StartHeadlessRace(opts, *engine) == 0;
    for (int i = 0; i < 60 * 6 && ok; ++i) engine->Step(1.0f / 60.0f);  // past the banner
  }
  ~Race() { engine->Quit(); }
};

void BM_HudRefresh(benchmark::State& state) {
  Race race;
  HUDManager* hud = HUDManager::Instance();
  if (!race.ok || !hud) {
    state.SkipWithError("the race did not start");
    return;
  }
  BikeController* bike = GameManager::Instance()->bikeController;
  float t = 20;
  for (auto _ : state) {
    // Walk the clock through its three states so the colour animations restart.
    t = t <= 1 ? 20 : t - 0.37f;
    bike->countDownTimer = t;
    hud->OnPhysicsStep();
  }
}
BENCHMARK(BM_HudRefresh);

void BM_HudLayoutBuild(benchmark::State& state) {
  Race race;
  if (!race.ok) {
    state.SkipWithError("the race did not start");
    return;
  }
  for (auto _ : state) {
    GameObject& o = race.engine->CreateObject("BenchHud");
    HUDManager& hud = o.AddComponent<HUDManager>();  // a second HUD: it stands down, its layout is built all the same
    UiCanvas* canvas = BuildHudLayout(*race.engine, hud, Enums::SteeringType::Button);
    benchmark::DoNotOptimize(canvas);
    state.PauseTiming();
    if (canvas) race.engine->Destroy(canvas->gameObject());
    race.engine->Step(1.0f / 60.0f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HudLayoutBuild)->Unit(benchmark::kMillisecond);

}  // namespace
