#include "scenes/PersistentObjects.h"

#include <string>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/Catalogue.h"
#include "data/MissionManager.h"
#include "data/SettingsManager.h"
#include "data/UserExperienceManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "scenes/KeptManager.h"

namespace kestrio {

GameData CreateGameData(Engine& engine, const Catalogue& catalogue) {
  GameData game;
  // Settings first: their device set-up (frame rate, orientation) should not wait for the catalogues.
  game.settings = EnsureKeptManager<SettingsManager>(engine, "SettingsManager");
  game.ux = EnsureKeptManager<UserExperienceManager>(engine, "UserExperienceManager");

  // The persistent object is made once per run; a scene that asks again gets it back.
  if (BaseManager* existing = BaseManager::Instance()) {
    GameObject& base = existing->gameObject();
    game.base = existing;
    game.bikes = base.GetComponent<BikeManager>();
    game.missions = base.GetComponent<MissionManager>();
    return game;
  }
  GameObject& base = engine.CreateObject(BaseManager::kObjectName);
  game.base = &base.AddComponent<BaseManager>();
  // Configured now; the catalogues are read (or the save loaded) when first enabled.
  BikeManager& bm = base.AddComponent<BikeManager>();
  bm.bikeUI = catalogue.bikeUI;
  MissionManager& mm = base.AddComponent<MissionManager>();
  mm.missionList = catalogue.missionList;
  game.bikes = &bm;
  game.missions = &mm;
  return game;
}

GameData CreateGameData(Engine& engine) {
  std::string why;
  auto catalogue = LoadCatalogue(&why);
  if (!catalogue) {
    log::Error("catalogue " + std::string(Catalogue::kAsset) + ": " + why);
    return CreateGameData(engine, Catalogue{});
  }
  return CreateGameData(engine, *catalogue);
}

GameObject& CreateBaseManager(Engine& engine, const Catalogue& catalogue) {
  return CreateGameData(engine, catalogue).base->gameObject();
}

GameObject& CreateBaseManager(Engine& engine) { return CreateGameData(engine).base->gameObject(); }

}  // namespace kestrio
