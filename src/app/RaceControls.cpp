/*
 * Turns held keys and pad controls into press and release events for the race input, and detects
 * new crashes from a running count. ReadControls takes a snapshot of what is held now;
 * RaceControls::Apply compares it with the previous one and sends only the differences. Both
 * classes remember the last frame, so they depend on being told when the race changes: one through
 * Reset, the other by race number.
 */
#include "app/RaceControls.h"

#include "sim/BikeController.h"
#include "sim/RaceState.h"
#include "sim/InputController.h"

namespace kestrio {

ControlState ReadControls(const Input& in, const KeyBindings& keys) {
  ControlState s;
  s.accelerate = keys.Held(in, RaceAction::Accelerate);
  s.brake = keys.Held(in, RaceAction::Brake);
  s.left = keys.Held(in, RaceAction::Left);
  s.right = keys.Held(in, RaceAction::Right);
  const ControllerState& pad = in.controller();
  if (pad.connected) {
    // Keys and pad are merged, so letting go of the key while the trigger is still pulled sends no
    // release.
    s.accelerate |= pad.rightTrigger > RaceControls::kTriggerThreshold || pad.a.held;
    s.brake |= pad.leftTrigger > RaceControls::kTriggerThreshold || pad.b.held;
    s.left |= pad.leftStickX < -RaceControls::kStickDeadZone;
    s.right |= pad.leftStickX > RaceControls::kStickDeadZone;
  }
  return s;
}

void RaceControls::Apply(const ControlState& now, InputController& input) {
  if (now.accelerate != last_.accelerate) {
    if (now.accelerate) input.OnAccelerationPressed();
    else input.OnAccelerationReleased();
  }
  if (now.brake != last_.brake) {
    if (now.brake) input.OnBrakePressed();
    else input.OnBrakeReleased();
  }
  if (now.left != last_.left) {
    if (now.left) input.OnLeftButtonPressed();
    else input.OnLeftButtonReleased();
  }
  if (now.right != last_.right) {
    if (now.right) input.OnRightButtonPressed();
    else input.OnRightButtonReleased();
  }
  last_ = now;
}

bool CrashRumble::Crashed(const RaceState* race) {
  const BikeController* bike = race ? race->bikeController : nullptr;
  const uint64_t number = race ? race->raceNumber : 0;
  // A new race only sets the baseline, so crashes already counted there are not reported.
  if (number != race_) {
    race_ = number;
    crashes_ = bike ? bike->crash : 0;
    return false;
  }
  if (!bike) return false;
  // A jump from 2 to 4 between calls gives a single true.
  const bool crashed = bike->crash > crashes_;
  crashes_ = bike->crash;
  return crashed;
}

}  // namespace kestrio
