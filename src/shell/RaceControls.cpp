#include "shell/RaceControls.h"

#include "race/InputController.h"

namespace kestrio {

namespace {

void PointerRegions(const Input& input, int width, int height, ControlState& s) {
  if (width <= 0 || height <= 0) return;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  for (const Pointer& p : input.pointers()) {
    if (!p.active || !p.down) continue;
    const Vec2 at = p.position;
    if (at.y < h * 0.5f || at.y > h || at.x < 0 || at.x > w) continue;
    if (at.x < w * 0.25f) s.left = true;
    else if (at.x < w * 0.5f) s.right = true;
    else if (at.x < w * 0.75f) s.brake = true;
    else s.accelerate = true;
  }
}

}  // namespace

ControlState ReadControls(const Input& in, int width, int height) {
  ControlState s;
  s.accelerate = in.GetKey(Key::Up) || in.GetKey(Key::W);
  s.brake = in.GetKey(Key::Down) || in.GetKey(Key::S) || in.GetKey(Key::Space);
  s.left = in.GetKey(Key::Left) || in.GetKey(Key::A);
  s.right = in.GetKey(Key::Right) || in.GetKey(Key::D);
  PointerRegions(in, width, height, s);
  const ControllerState& pad = in.controller();
  if (pad.connected) {
    s.accelerate |= pad.rightTrigger > RaceControls::kTriggerThreshold || pad.a.held;
    s.brake |= pad.leftTrigger > RaceControls::kTriggerThreshold || pad.b.held;
    s.left |= pad.leftStickX < -RaceControls::kStickDeadZone;
    s.right |= pad.leftStickX > RaceControls::kStickDeadZone;
  }
  return s;
}

LoopAction ReadLoopAction(const Input& in, Enums::GameState state, bool pauseMenuOpen) {
  const ControllerState& pad = in.controller();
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
