/*
 * Finds the audio source once on first enable, then rewrites its volume every frame so setting and
 * race-state changes take effect.
 */
#include "presentation/CameraAmbience.h"

#include "platform/Audio.h"
#include "presentation/SoundSettings.h"

namespace kestrio {

void CameraAmbience::OnFirstEnable() { ambientSound = gameObject().GetComponent<AudioSource>(); }

void CameraAmbience::OnFrame() {
  if (ambientSound) ambientSound->volume = CameraAmbienceVolume();
}

}  // namespace kestrio
