#pragma once
// Stand-in for the camera shake (its own issue moves the camera). Until then
// it keeps the targets the bike sets.
#include "platform/Engine.h"

namespace kestrio {

class CameraShake : public ComponentOf<CameraShake> {
 public:
  float targetShakeAmount = 0.002f;
  float targetRotationAmount = 0.001f;
  float targetShakeSpeed = 10;

  void ShakeEffect(float speed) {
    targetRotationAmount = 0.02f;
    targetShakeAmount = speed * 0.000005f;
    targetShakeSpeed = speed + 20;
  }
};

}  // namespace kestrio
