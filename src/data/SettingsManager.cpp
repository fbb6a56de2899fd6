/*
 * Sets the device up, then lays the saved settings over it. OnFirstEnable calls SetUpDevice before
 * it looks for a store, so orientation, sleep and the default frame rate hold even without one. It
 * then loads prefs or writes defaults, corrects values out of range and calls ApplyGraphics. Those
 * corrections stay in memory until the next Save.
 */
#include "data/SettingsManager.h"

#include <algorithm>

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
  device.targetFrameRate = DefaultFrameRate(device);
}

// The limit itself counts as low memory: 2048 MB gives 30, 2049 MB gives 60.
int SettingsManager::DefaultFrameRate(const DeviceState& device) { return device.systemMemoryMB <= kLowMemoryMB ? 30 : 60; }

int SettingsManager::MsaaSamples(int quality) {
  // Levels 0, 1 and 2 give 0, 2 and 4 samples; a level outside that range takes the nearer end's
  // value.
  if (quality <= kQualityLow) return 0;
  return quality >= kQualityHigh ? 4 : 2;
}

float SettingsManager::ResolutionScale(int /*quality*/) { return 1.0f; }

void SettingsManager::ApplyGraphics(DeviceState& device) const {
  device.qualityLevel = std::clamp(prefs.quality, kQualityLow, kQualityHigh);
  // A negative cap means no choice was made, so the memory-based default applies; 0 is passed on
  // as it is.
  device.targetFrameRate = prefs.frameRateCap >= 0 ? prefs.frameRateCap : DefaultFrameRate(device);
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
  // A hand-edited save may hold any number: keep what a setting can be.
  if (prefs.quality < kQualityLow || prefs.quality > kQualityHigh) prefs.quality = SettingPrefs{}.quality;
  if (prefs.frameRateCap != 0 && prefs.frameRateCap != 30 && prefs.frameRateCap != 60) prefs.frameRateCap = -1;
  ApplyGraphics(engine().device());
}

void SettingsManager::OnDestroyed() { ReleaseInstance(this); }

}  // namespace kestrio
