/*
 * Loads the player's settings, repairs values out of range and applies them to the device. Device
 * set-up runs in two layers: SetUpDevice writes the defaults, then ApplyGraphics puts the saved
 * choices over them, so the order matters. A duplicate instance does neither on its first enable.
 * Here, changes to prefs reach the store only through Save.
 */
#include "data/SettingsManager.h"

#include <algorithm>
#include <cctype>
#include <string>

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

int SettingsManager::DefaultFrameRate(const DeviceState& device) { return device.systemMemoryMB <= kLowMemoryMB ? 30 : 60; }

int SettingsManager::MsaaSamples(int quality) {
  if (quality <= kQualityLow) return 0;
  return quality >= kQualityHigh ? 4 : 2;
}

float SettingsManager::ResolutionScale(int /*quality*/) { return 1.0f; }

int SettingsManager::Quality() const {
  // An unset -1 gives level 1, and a number above the range, such as 5, gives 2.
  return prefs.quality < kQualityLow ? kQualityLevel : std::min(prefs.quality, kQualityHigh);
}

int SettingsManager::QualityForRenderer(std::string_view renderer) {
  std::string name(renderer);
  // The lambda takes unsigned char because tolower is undefined for negative values other than
  // EOF.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
    if (name.find(soft) != std::string::npos) return kQualityLow;
  return kQualityLevel;
}

bool SettingsManager::ChooseQualityFor(std::string_view renderer) {
  // Storing the pick ends the unset state, so later calls leave it alone and return false.
  if (prefs.quality != kQualityUnset) return false;
  prefs.quality = QualityForRenderer(renderer);
  Save();
  return true;
}

void SettingsManager::SetUpDeviceKeepingChoices(DeviceState& device) {
  SetUpDevice(device);
  if (const SettingsManager* s = Instance()) s->ApplyGraphics(device);
}

void SettingsManager::ApplyGraphics(DeviceState& device) const {
  device.qualityLevel = Quality();
  device.vsync = prefs.vsync;
  // 0 is a real choice, unlimited, so only a negative cap falls back to the device's default.
  device.targetFrameRate = prefs.frameRateCap >= 0 ? prefs.frameRateCap : DefaultFrameRate(device);
}

void SettingsManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void SettingsManager::OnFirstEnable() {
  if (duplicate_) return;
  // Comes before the store check, so the device gets its defaults even with no store.
  SetUpDevice(engine().device());
  KeyValueStore* store = engine().store();
  if (!store) return;
  if (!LoadRecord(*store, kKey, prefs)) {
    prefs = SettingPrefs{};
    Save();
  }
  // A hand-edited save may hold any number: keep what a setting can be.
  if (prefs.quality < kQualityUnset || prefs.quality > kQualityHigh) prefs.quality = SettingPrefs{}.quality;
  // One negative side resets both, so the size is never half saved and half default.
  if (prefs.windowWidth < 0 || prefs.windowHeight < 0) prefs.windowWidth = prefs.windowHeight = 0;
  prefs.keys.Clean();
  if (prefs.frameRateCap != 0 && prefs.frameRateCap != 30 && prefs.frameRateCap != 60) prefs.frameRateCap = -1;
  ApplyGraphics(engine().device());
}

void SettingsManager::OnDestroyed() { ReleaseInstance(this); }

}  // namespace kestrio
