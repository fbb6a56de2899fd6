#pragma once
// Feeds the race flow manager's speed-line figures (start speed and emission
// rate, set every frame from the bike's speed) to the particle effect on the
// same object, so the streaks thicken and quicken with speed.
#include "platform/Engine.h"

namespace kestrio {

class ParticleEffect;

class SpeedLinesDriver : public ComponentOf<SpeedLinesDriver> {
 public:
  ParticleEffect* effect = nullptr;

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace kestrio
