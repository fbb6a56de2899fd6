#pragma once
// One pooled Endless coin: spins, is picked up by the bike, and goes back to
// the pool when picked up or left behind.
#include "platform/Engine.h"

namespace kestrio {

class BikeController;
class MeshRenderer;

class Collectable : public ComponentOf<Collectable> {
 public:
  int curLane = 0;
  bool isActive = false;
  float fadeMetres = 25;  // a new coin comes out of the fog over this much of the bike's approach
  float shownAhead = 0;   // how far ahead of the bike it was laid
  BikeController* bike = nullptr;

  void ShowCollectable(int lane, const Vec3& position);
  // Parks the coin at z = -300; self: it was counted on the road.
  void HideCollectable(bool self);

  void OnFirstEnable() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnPhysicsStep() override;
  void OnFrame() override;
  void OnTrigger(TriggerVolume& other) override;

 private:
  void Fade();
  Tween spin_;
  MeshRenderer* mesh_ = nullptr;
};

}  // namespace kestrio
