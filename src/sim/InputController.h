#pragma once
// Turns the player's controls into accelerator held, brake held and a
// steering value curTilt in [-1, 1] (negative left, positive right).
#include "platform/Engine.h"
#include "sim/RaceInput.h"

namespace kestrio {


class InputController : public ComponentOf<InputController>, public RaceInputSource {
 public:
  bool accelerationPressed = false;
  bool brakePressed = false;
  float curTilt = 0;
  bool leftButtonPressed = false;
  bool rightButtonPressed = false;
  float oldTilt = 0;
  float tiltDamping = 30;

  // On-screen controls: each only sets its flag.
  void OnAccelerationPressed() { accelerationPressed = true; }
  void OnAccelerationReleased() { accelerationPressed = false; }
  void OnBrakePressed() { brakePressed = true; }
  void OnBrakeReleased() { brakePressed = false; }
  void OnLeftButtonPressed() { leftButtonPressed = true; }
  void OnLeftButtonReleased() { leftButtonPressed = false; }
  void OnRightButtonPressed() { rightButtonPressed = true; }
  void OnRightButtonReleased() { rightButtonPressed = false; }

  RaceInput Read() const override { return {curTilt, accelerationPressed, brakePressed}; }

  void OnFirstEnable() override;
  void OnFrame() override;
};

}  // namespace kestrio
