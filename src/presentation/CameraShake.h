#pragma once
// A speed-dependent jitter laid over the chase camera's view: a small
// sinusoidal offset and tilt whose amplitude and rate chase targets the bike
// sets every frame. It writes the camera's view matrix, so the camera's own
// transform is never disturbed.
#include "platform/Engine.h"
#include "platform/Random.h"
#include "sim/RaceState.h"

namespace kestrio {

class Camera;

class CameraShake : public ComponentOf<CameraShake>, public RaceListener {
 public:
  Camera* mainCamera = nullptr;
  Transform* cameraTrans = nullptr;
  float curShakeAmount = 0;     // units
  float curRotationAmount = 0;  // degrees
  float curShakeSpeed = 0;      // radians per second
  float targetShakeAmount = 0.002f;
  float targetRotationAmount = 0.001f;
  float targetShakeSpeed = 10;
  float damping = 0.8f;
  float xval = 0, yval = 0, zval = 0;
  float timer = 0;
  Vec3 randomPoint{0, 0, 0};
  Vec3 shakePosition{0, 0, 0};
  Quat shakeRotation{1, 0, 0, 0};

  void ShakeEffect(float speed) {
    targetRotationAmount = 0.02f;
    targetShakeAmount = speed * 0.000005f;
    targetShakeSpeed = speed + 20;
  }
  void CrashEffect(float speed) {
    curRotationAmount = 0.2f;
    curShakeAmount = speed * 0.0005f;
    curShakeSpeed = speed + 20;
  }
  void FallEffect(float fallStrength) {
    curRotationAmount = 0.1f;
    curShakeAmount = fallStrength * 0.0005f;
    curShakeSpeed = fallStrength * 0.001f;
  }

  // Rebuilds the view matrix from this frame's shake and the camera's current
  // placement (the chase camera calls it after moving the camera).
  void ApplyView();

  // The bike's shake targets.
  void OnRaceEvent(const RaceEvent& event) override {
    if (event.kind == RaceEventKind::Shake) ShakeEffect(event.value);
  }
  void OnDestroyed() override { race_.Release(this); }
  void OnFirstEnable() override;
  void OnAfterFrame() override;

 private:
  static Quat NormalizeQuaternion(const Quat& q);
  // Visual only: its draws leave the race's seeded stream alone.
  Random random_{0x5ba4e};
  RaceSubscription race_;
};

}  // namespace kestrio
