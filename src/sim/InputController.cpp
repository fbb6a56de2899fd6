/*
 * Each running frame eases curTilt from its last value towards the tilt or button steering;
 * outside Running it keeps its value, and Read hands it out.
 */
#include "sim/InputController.h"

#include "platform/Math.h"
#include "sim/RaceState.h"
#include "sim/SteerEasing.h"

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

  // At sensitivity 0.5 the gain is 5, so a reading of 0.2 is full steer.
  if (gm->steering == Enums::SteeringType::Tilt)
    curTilt = Clamp(engine().device().acceleration.x * (gm->sensitivity * 4 + 3), -1, 1);
  else
    curTilt = ButtonSteer(curTilt, leftButtonPressed, rightButtonPressed, dt);
  curTilt = SmoothSteer(oldTilt, curTilt, tiltDamping, dt);
  oldTilt = curTilt;
}

}  // namespace kestrio
