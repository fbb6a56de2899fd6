// Cost of the road world per frame: the whole traffic pool on the road (each
// vehicle scans the pool for the one ahead every physics step), the streamed
// road and, in Endless, the coin pool. The bike stands in for the player and
// rides at a steady speed so segments and vehicles keep being recycled.
#include <benchmark/benchmark.h>

#include "data/MissionManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "sim/BikeController.h"
#include "flow/GameManager.h"
#include "scenes/WorldContent.h"
#include "sim/AIManager.h"
#include "sim/AIVehicle.h"

namespace kestrio {
namespace {

struct Rider : ComponentOf<Rider> {
  float speed = 65;  // units/s, about 170 km/h
  void OnFrame() override { transform().Translate(Vec3(0, 0, speed * engine().time().deltaTime)); }
};

void BM_RoadWorldFrame(benchmark::State& state) {
  log::SetStderr(false);
  const bool endless = state.range(0) != 0;
  Engine engine;
  MissionData mission = MissionManager::MakeEndless();
  mission.minDensity = mission.maxDensity = 1000;  // as many as the pool holds
  mission.minSpawnTime = 0.2f;
  engine.RegisterScene("World", [&](Engine& e) {
    GameManager& gm = e.CreateObject("GameManager").AddComponent<GameManager>();
    gm.SetEnabled(false);
    gm.gameState = Enums::GameState::Running;
    MissionManager& mm = e.CreateObject("Missions").AddComponent<MissionManager>();
    mm.SetEnabled(false);
    mm.data = &mission;
    mm._isEndless = endless;
    GameObject& bike = e.CreateObject("Bike");
    bike.SetTag("Player");
    bike.AddComponent<BikeController>().SetEnabled(false);
    bike.AddComponent<Rider>();
    TriggerVolume& v = bike.AddComponent<TriggerVolume>();
    v.detector = true;
    bike.transform().SetPosition(Vec3(0, 0, 0));
    BuildRoadWorld(e, endless);
  });
  engine.LoadScene("World");
  engine.Step(0);
  BikeController* bike = engine.FindWithTag("Player")->GetComponent<BikeController>();
  bike->maxSpeed = 200 / 2.6f;
  bike->halfWidth = 0.75f;
  for (int i = 0; i < 60 * 30; ++i) engine.Step(1.0f / 60);  // let the traffic fill up
  int64_t frames = 0;
  for (auto _ : state) {
    engine.Step(1.0f / 60);
    ++frames;
  }
  state.counters["vehicles"] = AIManager::Instance() ? AIManager::Instance()->curVehicles : 0;
  state.counters["game_s_per_s"] = benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoadWorldFrame)->Arg(0)->Arg(1);

}  // namespace
}  // namespace kestrio
