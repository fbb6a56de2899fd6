#pragma once
// One car or truck of the highway traffic: drives straight in its lane, keeps
// its distance to the vehicle ahead, brakes after a bump, scores close passes
// and leaves the road when it falls behind or runs too far ahead.
#include "platform/Engine.h"

namespace kestrio {

class BikeController;
class RaceState;

class AIVehicle : public ComponentOf<AIVehicle> {
 public:
  float baseSpeed = 20;   // km/h in the template, units/s after creation
  float curSpeed = 0;     // units/s
  float topSpeed = 40;    // km/h in the template, units/s after creation; drawn afresh at each placement
  float halfWidth = 1;
  float halfLength = 1;
  int curLane = 0;
  int index = 0;          // position in the traffic manager's pool
  bool hitVehicle = false;
  bool isActive = false;  // on the road
  float acceleration = 0;
  float braking = 0;
  bool overtakeGiven = false;
  bool sound = false;
  Transform* trans = nullptr;
  GameObject* player = nullptr;
  BikeController* bike = nullptr;
  float hitTimer = 0;
  float msToKmhFactor = 3.6f;
  static constexpr float kHoldGap = 0.5f;  // the least room kept to the vehicle ahead

  // Puts the vehicle on the road at position (lane centre, 0, z).
  void SetVisible(int lane, const Vec3& position);
  // Parks it at z = -300; self: it was counted on the road and the count drops.
  void SetInvisible(bool self);

  void OnCreate() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

 private:
  // The following rule brakes over many metres; at a closing speed it cannot
  // absorb, this keeps the vehicle out of the one ahead all the same.
  void HoldBehind();
  RaceState* game_ = nullptr;
};

}  // namespace kestrio
