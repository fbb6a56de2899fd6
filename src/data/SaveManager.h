#pragma once
// Whole-save operations. The component writes the profile when it is disabled
// (its scene is left or the app closes), so a closing app keeps the coins.
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"

namespace kestrio {

class KeyValueStore;

class SaveManager : public ComponentOf<SaveManager>, public SingleInstance<SaveManager> {
 public:
  // Deletes every key: progress, settings, flags, consent and free-ride marks.
  static void ResetSaveData();
  static void ResetSaveData(KeyValueStore& store);
  // Writes the profile under "save" and commits (as BaseManager::Save).
  static void SaveData();
  // The progress a store's profile holds (missions completed, then races):
  // the rolling backup is never replaced by a store holding less. -1 when
  // the profile is missing or does not read.
  static long long Progress(const StoreReader& read);

  void OnCreate() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  bool duplicate_ = false;
};

}  // namespace kestrio
