#pragma once
// The game's data managers, as a scene set-up hands them to the screens and
// the race it builds. Any of them may be missing (tests build parts alone).
#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "data/SettingsManager.h"
#include "data/UserExperienceManager.h"
#include "platform/Engine.h"

namespace kestrio {

struct GameData {
  BaseManager* base = nullptr;
  BikeManager* bikes = nullptr;
  MissionManager* missions = nullptr;
  SettingsManager* settings = nullptr;
  UserExperienceManager* ux = nullptr;

  // The claimed ones: the data managers are made before any scene that uses them.
  static GameData Current() {
    return {BaseManager::Instance(), BikeManager::Instance(), MissionManager::Instance(), SettingsManager::Instance(),
            UserExperienceManager::Instance()};
  }
};

}  // namespace kestrio
