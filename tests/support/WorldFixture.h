#pragma once
// A small race scene for the road world: a race flow manager, mission manager,
// HUD and sound stand-ins that do nothing by themselves, a still bike tagged
// "Player" that only the test moves, and whatever the test adds. Each Step()
// is one physics step of 0.02 s followed by one frame.
#include <functional>
#include <memory>

#include "data/MissionData.h"
#include "data/MissionManager.h"
#include "hud/HUDManager.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "presentation/AudioManager.h"
#include "sim/BikeController.h"
#include "flow/GameManager.h"

namespace kestrio::test {

class WorldFixture {
 public:
  explicit WorldFixture(uint64_t seed = 1) {
    EngineConfig config;
    config.seed = seed;
    engine_ = std::make_unique<Engine>(config);
    mission.minDensity = 7;
    mission.maxDensity = 15;
    mission.densityTime = 3;
    mission.minSpawnTime = 0.2f;
  }
  ~WorldFixture() { engine_.reset(); }
  WorldFixture(const WorldFixture&) = delete;
  WorldFixture& operator=(const WorldFixture&) = delete;

  static constexpr float kStep = 0.02f;
  static constexpr float kFactor = 2.6f;

  MissionData mission;  // the race's record, read by the world at start
  bool endless = false;

  // Builds the scene with `content` added after the stand-ins, and runs the
  // first enables (no physics step yet).
  void Start(const std::function<void(Engine&)>& content = {}) {
    engine_->RegisterScene("World", [this, content](Engine& e) {
      GameObject& flow = e.CreateObject("GameManager");
      GameManager& gm = flow.AddComponent<GameManager>();
      gm.SetEnabled(false);
      gm.gameState = Enums::GameState::Running;
      GameObject& base = e.CreateObject("Missions");
      MissionManager& mm = base.AddComponent<MissionManager>();
      mm.SetEnabled(false);
      mm.data = &mission;
      mm._isEndless = endless;
      e.CreateObject("HUDManager").AddComponent<HUDManager>().SetEnabled(false);
      e.CreateObject("AudioManager").AddComponent<AudioManager>();
      GameObject& bike = e.CreateObject("Bike");
      bike.SetTag("Player");
      bike.AddComponent<BikeController>().SetEnabled(false);
      TriggerVolume& v = bike.AddComponent<TriggerVolume>();
      v.detector = true;
      v.halfExtents = Vec3(0.75f, 0.7f, 1.0f);
      v.center = Vec3(0, 0.7f, 0);
      if (content) content(e);
    });
    engine_->LoadScene("World");
    engine_->Step(0);
    BikeController& b = bike();
    b.maxSpeed = 200 / kFactor;
    b.baseSpeed = 20 / kFactor;
    b.curSpeed = 20 / kFactor;
    b.halfWidth = 0.75f;
    b.halfLength = 1;
    engine_->Step(0);  // first enables
  }

  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine_->Step(kStep);
  }
  void Seconds(float s) { Step(static_cast<int>(s / kStep + 0.5f)); }

  Engine& engine() { return *engine_; }
  GameManager& gm() { return *GameManager::Instance(); }
  HUDManager& hud() { return *HUDManager::Instance(); }
  AudioManager& audio() { return *AudioManager::Instance(); }
  BikeController& bike() { return *engine_->FindWithTag("Player")->GetComponent<BikeController>(); }
  void PlaceBike(float x, float z) { bike().transform().SetPosition(Vec3(x, 0, z)); }
  void SetBikeKmh(float kmh) { bike().curSpeed = kmh / kFactor; }

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace kestrio::test
