/*
 * Builds the career records from the catalogue when the store gives none, and hands the next race
 * its record through data. OnFirstEnable loads or builds the collection, holds figures and indices
 * to range, then calls Load, which points data at a collection entry, a fresh Endless record or a
 * blank one. Save copies lastMission into the collection first, so the member is the value that
 * counts while the game runs.
 */
#include "data/MissionManager.h"

#include <algorithm>
#include <string>

#include "data/CatalogueCheck.h"
#include "platform/Assets.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace kestrio {

MissionData MissionManager::MakeEndless() {
  MissionData m;
  m.type = Enums::MissionType::Endless;
  m.minDensity = 7;
  m.maxDensity = 15;
  m.densityTime = 3;
  m.minSpawnTime = 0.2f;
  return m;
}

void MissionManager::Load() {
  if (_isEndless) {
    endless_ = MakeEndless();
    data = &endless_;
  } else if (curMission >= 0 && curMission < missionCount()) {
    // Points into the vector, so after mdata is rebuilt or grows, Load must run again before data
    // is used.
    data = &collection.mdata[curMission];
  } else {
    empty_ = MissionData{};
    data = &empty_;
  }
}

void MissionManager::Save() {
  KeyValueStore* store = engine().store();
  if (!store) {
    log::Info("nothing");
    return;
  }
  collection.lastMission = lastMission;
  StoreRecord(*store, kKey, collection);
  store->Save();
}

void MissionManager::BuildCollection() {
  collection = MissionCollection{};
  for (const std::string& entry : missionList) {
    MissionData mission;
    const std::string path = kAssetFolder + entry;
    auto text = assets::LoadText(path);
    std::string why;
    if (!text || !FromJson(*text, mission, &why))
      log::Error("mission asset " + path + (text ? " does not read: " + why : " is missing"));
    mission.state = Enums::MissionState::Locked;
    // An asset that failed to load is pushed all the same, so indices keep matching missionList.
    collection.mdata.push_back(std::move(mission));
  }
  if (!collection.mdata.empty()) collection.mdata[0].state = Enums::MissionState::Unlocked;
}

void MissionManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void MissionManager::OnFirstEnable() {
  if (duplicate_) return;
  KeyValueStore* store = engine().store();
  if (!store || !LoadRecord(*store, kKey, collection)) {
    BuildCollection();
    lastMission = 0;
    Save();
  }
  int held = 0;
  for (MissionData& m : collection.mdata) held += HoldToSaneRanges(m);
  if (held) log::Warn("store: " + std::to_string(held) + " figures of the saved missions were out of range; held them to their limits");
  // Never migrated, but a saved index past the end must not be raced.
  if (collection.lastMission < 0 || collection.lastMission >= missionCount()) collection.lastMission = 0;
  lastMission = curMission = collection.lastMission;
  // The career's size is the saved collection's once one exists.
  const int count = std::max(missionCount(), 1);
  // With 10 missions and lastMission 9 this is min(10, 9) = 9, so the last mission is its own
  // successor; an empty collection gives 0.
  nextMission = std::min(lastMission + 1, count - 1);
  Load();
}

void MissionManager::OnDestroyed() { ReleaseInstance(this); }

}  // namespace kestrio
