/*
 * Each call reads the live settings manager again, so a changed flag counts from the next call;
 * without a manager, the defaults of a fresh SettingPrefs answer instead.
 */
#include "presentation/SoundSettings.h"

#include "data/SettingsManager.h"
#include "sim/RaceState.h"

namespace kestrio {

bool SoundEnabled() {
  const SettingsManager* s = SettingsManager::Instance();
  return s ? s->prefs.sound : SettingPrefs{}.sound;
}

bool MusicEnabled() {
  const SettingsManager* s = SettingsManager::Instance();
  return s ? s->prefs.music : SettingPrefs{}.music;
}

float CameraAmbienceVolume() {
  const RaceState* gm = RaceState::Current();
  return SoundEnabled() && gm && gm->gameState == Enums::GameState::Running ? 0.5f : 0.0f;
}

}  // namespace kestrio
