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

GameObject& CreateBaseManager(Engine& engine, const Catalogue& catalogue) {
  // Settings first: their device set-up (frame rate, orientation) should not wait for the catalogues.
  EnsureKeptManager<SettingsManager>(engine, "SettingsManager");
  EnsureKeptManager<UserExperienceManager>(engine, "UserExperienceManager");

  // The persistent object is made once per run; a scene that asks again gets it back.
  if (BaseManager* existing = BaseManager::Instance()) return existing->gameObject();
  GameObject& base = engine.CreateObject(BaseManager::kObjectName);
  base.AddComponent<BaseManager>();
  // Configured now; the catalogues are read (or the save loaded) when first enabled.
  BikeManager& bm = base.AddComponent<BikeManager>();
  bm.bikeUI = catalogue.bikeUI;
  MissionManager& mm = base.AddComponent<MissionManager>();
  mm.missionList = catalogue.missionList;
  return base;
}

GameObject& CreateBaseManager(Engine& engine) {
  std::string why;
  auto catalogue = LoadCatalogue(&why);
  if (!catalogue) {
    log::Error("catalogue " + std::string(Catalogue::kAsset) + ": " + why);
    return CreateBaseManager(engine, Catalogue{});
  }
  return CreateBaseManager(engine, *catalogue);
}

}  // namespace kestrio
