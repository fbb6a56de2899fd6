/*
 * Folds held keys and pad state into four flags, then turns changes in those flags into press and
 * release calls. ReadControls samples what is held now, and Apply compares that sample with the
 * one it kept from the call before. ReadLoopAction works apart from them, on key presses rather
 * than held keys, and keeps no state.
 */
#include "shell/RaceControls.h"

#include "race/InputController.h"

namespace kestrio {

ControlState ReadControls(const Input& in) {
  ControlState s;
  s.accelerate = in.GetKey(Key::Up) || in.GetKey(Key::W);
  s.brake = in.GetKey(Key::Down) || in.GetKey(Key::S) || in.GetKey(Key::Space);
  s.left = in.GetKey(Key::Left) || in.GetKey(Key::A);
  s.right = in.GetKey(Key::Right) || in.GetKey(Key::D);
  const ControllerState& pad = in.controller();
  if (pad.connected) {
    // The pad is merged with |=, so an idle pad cannot cancel a control held on the keyboard.
    s.accelerate |= pad.rightTrigger > RaceControls::kTriggerThreshold || pad.a.held;
    s.brake |= pad.leftTrigger > RaceControls::kTriggerThreshold || pad.b.held;
    s.left |= pad.leftStickX < -RaceControls::kStickDeadZone;
    s.right |= pad.leftStickX > RaceControls::kStickDeadZone;
  }
  return s;
}

LoopAction ReadLoopAction(const Input& in, Enums::GameState state, bool pauseMenuOpen) {
  const ControllerState& pad = in.controller();
  // Finished races are settled first and always return here, so Start cannot fall through to the
  // pause and resume branch.
  if (state == Enums::GameState::Completed || state == Enums::GameState::Failed) {
    if (in.GetKeyDown(Key::Escape) || in.GetKeyDown(Key::Back) || pad.back.pressed) return LoopAction::Quit;
    if (in.GetKeyDown(Key::Enter) || pad.start.pressed) return LoopAction::NextRace;
    return LoopAction::None;
  }
  if (in.GetKeyDown(Key::P) || pad.start.pressed) {
    if (state == Enums::GameState::Running) return LoopAction::Pause;
    if (pauseMenuOpen) return LoopAction::Resume;
  }
  if (pauseMenuOpen && in.GetKeyDown(Key::Q)) return LoopAction::Quit;
  return LoopAction::None;
}

void RaceControls::Apply(const ControlState& now, InputController& input) {
  // Holding Up for 60 frames gives one press call, not 60, and changing from Up to W without a gap
  // gives none.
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

}  // namespace kestrio
