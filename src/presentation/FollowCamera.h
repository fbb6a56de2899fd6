#pragma once
// The chase camera: placed behind and above the bike after every frame's
// updates. It trails an anchor on the bike, leans with the bike's sideways
// motion, creeps forward under braking and widens its view with speed. In a
// crash the camera rides the "Head" body, which is thrown forward and spun.
#include <string>

#include "platform/Engine.h"
#include "platform/Random.h"
#include "sim/RaceState.h"

namespace kestrio {

class BikeController;
class Camera;
class CameraShake;
class RigidBody;

class FollowCamera : public ComponentOf<FollowCamera>, public RaceListener {
 public:
  Vec3 offset{0, 0, 0};               // only y is used: the height above the anchor
  Transform* parentTrans = nullptr;   // the anchor; found by anchorName at creation when it is a child
  std::string anchorName = "CameraAnchor";
  Transform* cameraTrans = nullptr;
  GameObject* head = nullptr;
  Transform* headTrans = nullptr;
  RigidBody* headRB = nullptr;
  BikeController* bike = nullptr;
  const RaceInputSource* controls = nullptr;  // the race's: the player's controller or the autopilot
  float braking = 100;
  float strafeDamping = 3.5f;
  float oldStrafeX = 0;
  float forwardDistance = 0;
  float currentLookAngle = 0;  // degrees
  float targetLookAngle = 0;
  int torqueDir = 0;
  bool crashView = false;  // the camera rides the head body

  void Crash();
  void Respawn();
  // The head's launch velocity: the offset from origin to target (a standstill
  // crash gives none); time does not enter.
  static Vec3 CalculateCrash(const Vec3& target, const Vec3& origin, float time);

  // A crash throws the camera; the ride after it brings it back.
  void OnRaceEvent(const RaceEvent& event) override;

  void OnCreate() override;
  void OnDestroyed() override { race_.Release(this); }
  void OnFirstEnable() override;
  void OnAfterFrame() override;

 private:
  Camera* camera_ = nullptr;
  CameraShake* shake_ = nullptr;
  // Crash throws are visual: their draws do not move the race's seeded stream.
  Random random_{0x5eed};
  RaceSubscription race_;
};

}  // namespace kestrio
