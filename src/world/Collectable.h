#pragma once
// One pooled Endless coin: spins, is picked up by the bike, and goes back to
// the pool when picked up or left behind.
#include "platform/Engine.h"

namespace kestrio {

class BikeController;

class Collectable : public ComponentOf<Collectable> {
 public:
  int curLane = 0;
  bool isActive = false;
  BikeController* bike = nullptr;

  void ShowCollectable(int lane, const Vec3& position);
  // Parks the coin at z = -300; self: it was counted on the road.
  void HideCollectable(bool self);

  void OnFirstEnable() override;
  void OnPhysicsStep() override;
  void OnTrigger(TriggerVolume& other) override;

 private:
  Tween spin_;
};

}  // namespace kestrio
