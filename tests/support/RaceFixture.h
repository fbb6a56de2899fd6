#pragma once
// One race over an in-memory store (or a file): the persistent managers from a cut-down
// shipped catalogue, then the "GameLevel" scene (with or without the road
// world). Records can be changed before StartRace.
#include <memory>
#include <string>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "data/UserExperienceManager.h"
#include "hud/HUDManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "sim/BikeController.h"
#include "flow/GameManager.h"
#include "sim/InputController.h"
#include "scenes/GameLevelScene.h"
#include "support/GameStart.h"

namespace kestrio::test {

class RaceFixture {
 public:
  // playerThere: the run has someone to answer the game's offers and close its adverts (a window).
  // storePath: the store's file (a real one where commits matter).
  explicit RaceFixture(std::size_t bikes = 3, std::size_t missions = 6, uint64_t seed = 1, bool playerThere = false,
                       const std::string& storePath = ":memory:")
      : store_(KeyValueStore::Open(storePath)),
        start_(*store_, ShippedCatalogue(bikes, missions), GameStart::kMemoryMB, seed, playerThere) {}

  static constexpr float kFrame = 1.0f / 60.0f;

  Engine& engine() { return start_.engine(); }
  KeyValueStore& store() { return *store_; }
  BaseManager& base() { return *BaseManager::Instance(); }
  BikeManager& bikes() { return *BikeManager::Instance(); }
  MissionManager& missions() { return *MissionManager::Instance(); }
  UX& ux() { return UserExperienceManager::Instance()->ux; }
  BikeData& bikeRecord(int i = 0) { return bikes().collection.bdata[static_cast<std::size_t>(i)]; }
  MissionData& missionRecord(int i) { return missions().collection.mdata[static_cast<std::size_t>(i)]; }

  GameManager& gm() { return *GameManager::Instance(); }
  BikeController& bike() { return *GameManager::Instance()->bikeController; }
  InputController& input() { return *GameManager::Instance()->inputController; }
  HUDManager& hud() { return *HUDManager::Instance(); }

  // Loads "GameLevel" for career mission index `mission` (or Endless) and runs its first frame.
  void StartRace(int mission, bool endless = false, GameLevelOptions options = NoWorld()) {
    missions()._isEndless = endless;
    missions().curMission = mission;
    missions().Load();
    RegisterGameLevelScene(engine(), options);
    engine().LoadScene("GameLevel");
    Frame();  // builds the scene at its end
    Frame();  // first enables and the first race frame
  }
  static GameLevelOptions NoWorld() {
    GameLevelOptions o;
    o.world = false;
    return o;
  }

  void Frame() { start_.Frame(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  // Puts the bike at a place and speed (km/h) without touching anything else.
  void Place(float x, float z) { bike().transform().SetPosition(Vec3(x, 0, z)); }
  void SetKmh(float kmh) { bike().curSpeed = kmh / bike().msToKmhFactor; }
  float Kmh() { return bike().CurrentSpeed(); }

 private:
  std::unique_ptr<KeyValueStore> store_;  // outlives the run
  GameStart start_;
};

}  // namespace kestrio::test
