#include "presentation/SpeedLinesDriver.h"

#include "platform/ParticleEffect.h"
#include "race/GameManager.h"

namespace kestrio {

void SpeedLinesDriver::OnCreate() { effect = gameObject().GetComponent<ParticleEffect>(); }

// The race flow manager's frame step runs earlier in the frame (its object is
// older than the bike), so these are this frame's figures.
void SpeedLinesDriver::OnFrame() {
  const GameManager* gm = GameManager::Instance();
  if (!effect || !gm) return;
  effect->startSpeed = gm->speed.startSpeed;
  effect->emissionRate = gm->speed.emissionRate;
}

}  // namespace kestrio
