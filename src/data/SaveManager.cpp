/*
 * Wipes the store and commits that at once, or passes a profile save on to BaseManager; without a
 * store or a BaseManager the call only logs.
 */
#include "data/SaveManager.h"

#include "data/BaseManager.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace kestrio {

void SaveManager::ResetSaveData(KeyValueStore& store) {
  store.DeleteAll();
  store.Save();
}

void SaveManager::ResetSaveData() {
  Engine* engine = Engine::Current();
  if (!engine || !engine->store()) {
    log::Info("nothing");
    return;
  }
  ResetSaveData(*engine->store());
}

void SaveManager::SaveData() {
  if (BaseManager* base = BaseManager::Instance()) {
    base->Save();
  } else {
    log::Info("nothing");
  }
}

void SaveManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void SaveManager::OnDisabled() {
  // A duplicate never claimed the instance, so its going away must not trigger a write.
  if (!duplicate_) SaveData();
}

void SaveManager::OnDestroyed() { ReleaseInstance(this); }

}  // namespace kestrio
