#include "data/BaseManager.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace kestrio {

void BaseManager::Save() {
  KeyValueStore* store = engine().store();
  if (!store) {
    log::Info("nothing");
    return;
  }
  StoreRecord(*store, kKey, stats);
  store->Save();
}

void BaseManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void BaseManager::OnFirstEnable() {
  if (duplicate_) return;
  gameObject().KeepAcrossScenes();
  KeyValueStore* store = engine().store();
  if (!store) return;
  // A missing or unreadable profile is a fresh install: the defaults are written at once.
  if (!LoadRecord(*store, kKey, stats)) Save();
  // A hand-edited balance below zero would only sink further with each race.
  if (stats.reward < 0) {
    log::Warn("store: the saved coins were " + std::to_string(stats.reward) + "; read them as 0");
    stats.reward = 0;
  }
}

void BaseManager::OnAppQuit() {
  if (!duplicate_) engine().Destroy(gameObject());
}

void BaseManager::OnDestroyed() { ReleaseInstance(this); }

}  // namespace kestrio
