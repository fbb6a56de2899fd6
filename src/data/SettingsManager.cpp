#include "data/SettingsManager.h"

#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace kestrio {

void SettingsManager::Save() {
  KeyValueStore* store = engine().store();
  if (!store) {
    log::Info("nothing");
    return;
  }
  StoreRecord(*store, kKey, prefs);
  store->Save();
}

void SettingsManager::SetUpDevice(DeviceState& device) {
  device.autorotateLandscapeLeft = true;
  device.autorotateLandscapeRight = true;
  device.autorotatePortrait = false;
  device.autorotatePortraitUpsideDown = false;
  device.autoRotation = true;
  device.sleepTimeout = -2;  // follow the system setting
  device.qualityLevel = kQualityLevel;
  device.targetFrameRate = device.systemMemoryMB <= kLowMemoryMB ? 30 : 60;
}

void SettingsManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void SettingsManager::OnFirstEnable() {
  if (duplicate_) return;
  SetUpDevice(engine().device());
  KeyValueStore* store = engine().store();
  if (!store) return;
  if (!LoadRecord(*store, kKey, prefs)) {
    prefs = SettingPrefs{};
    Save();
  }
}

void SettingsManager::OnDestroyed() { ReleaseInstance(this); }

}  // namespace kestrio
