/*
 * Loads the hint flags on first enable, writing a default set when the load fails, and saves them
 * whole on request. Without a store they live in memory only and Save just logs.
 */
#include "data/UserExperienceManager.h"

#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace kestrio {

void UserExperienceManager::Save() {
  KeyValueStore* store = engine().store();
  if (!store) {
    log::Info("nothing");
    return;
  }
  StoreRecord(*store, kKey, ux);
  store->Save();
}

void UserExperienceManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void UserExperienceManager::OnFirstEnable() {
  if (duplicate_) return;
  KeyValueStore* store = engine().store();
  if (!store) return;
  if (!LoadRecord(*store, kKey, ux)) {
    ux = UX{};
    Save();
  }
}

void UserExperienceManager::OnDestroyed() { ReleaseInstance(this); }

}  // namespace kestrio
