#pragma once
// The looping ambience on the main camera: heard at half volume while the
// race runs with sound on, silent otherwise. Kept apart from the camera shake
// so the view code stays free of sound.
#include "platform/Engine.h"

namespace kestrio {

class AudioSource;

class CameraAmbience : public ComponentOf<CameraAmbience> {
 public:
  AudioSource* ambientSound = nullptr;  // the first audio source on this object

  void OnFirstEnable() override;
  void OnFrame() override;
};

}  // namespace kestrio
