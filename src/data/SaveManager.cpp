/*
 * Wipes, writes and ranks whole saves. The live component saves the profile through BaseManager
 * when it is disabled; a second instance is marked as a duplicate on creation and then saves
 * nothing.
 */
#include "data/SaveManager.h"

#include "data/BaseManager.h"
#include "data/UserStats.h"
#include "platform/Json.h"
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

long long SaveManager::Progress(const StoreReader& read) {
  const auto text = read(BaseManager::kKey);
  UserStats stats;
  if (!text || !FromJson(*text, stats)) return -1;
  // Negatives become 0, so -1 keeps its one meaning.
  const auto clamp = [](int v) { return static_cast<long long>(v < 0 ? 0 : v); };
  // The level sits above the low 32 bits, so one more level outweighs any count: level 3 with
  // count 10 gives 12884901898.
  return (clamp(stats.level) << 32) + clamp(stats.count);
}

void SaveManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void SaveManager::OnDisabled() {
  if (!duplicate_) SaveData();
}

void SaveManager::OnDestroyed() { ReleaseInstance(this); }

}  // namespace kestrio
