#include "sim/InputController.h"

#include <algorithm>
#include <cmath>

#include "data/UserExperienceManager.h"
#include "platform/Math.h"
#include "sim/RaceState.h"

namespace kestrio {

void InputController::OnFirstEnable() {
  oldTilt = 0;
  curTilt = 0;
  brakePressed = false;
}

void InputController::OnFrame() {
  const RaceState* gm = RaceState::Current();
  if (!gm || gm->gameState != Enums::GameState::Running) return;
  const float dt = engine().time().deltaTime;

  if (gm->steering == Enums::SteeringType::Tilt) {
    curTilt = Clamp(engine().device().acceleration.x * (gm->sensitivity * 4 + 3), -1, 1);
  } else {
    const float step = 6 * dt;
    if (leftButtonPressed && !rightButtonPressed) {
      curTilt = std::max(-1.0f, curTilt - step);
    } else if (rightButtonPressed && !leftButtonPressed) {
      curTilt = std::min(1.0f, curTilt + step);
    } else if (curTilt > 0) {
      curTilt = std::max(0.0f, curTilt - step);
    } else if (curTilt < 0) {
      curTilt = std::min(0.0f, curTilt + step);
    }
  }

  curTilt = Lerp(oldTilt, curTilt, tiltDamping * dt);
  // The smoothing halves what is left each frame and would stall on a denormal; settle it.
  if (std::fabs(curTilt) < 1e-6f) curTilt = 0;

  // Steering stays locked until the first race's control tutorial has begun.
  const UserExperienceManager* ux = UserExperienceManager::Instance();
  if (!ux || !ux->ux.accrt) curTilt = 0;

  oldTilt = curTilt;
}

}  // namespace kestrio
