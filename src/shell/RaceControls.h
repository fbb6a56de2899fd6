#pragma once
// The player's keyboard and game controller in the window, folded into the
// four race buttons (mouse and touch press the HUD's own buttons). Button events go
// to the race input only when a control changes, as on-screen buttons would.
#include "data/Enums.h"
#include "platform/Input.h"

namespace kestrio {

class InputController;

struct ControlState {
  bool accelerate = false, brake = false, left = false, right = false;
  bool operator==(const ControlState&) const = default;
};

// Keyboard: Up/W accelerate, Down/S or Space brake, Left/A and Right/D steer.
// Controller: right trigger or A accelerates, left trigger or B brakes, the
// left stick steers beyond its dead zone.
ControlState ReadControls(const Input& input);

// What the window's loop does with this frame's keys, besides the race buttons.
enum class LoopAction { None, Pause, Resume, NextRace, Quit };

// P or the pad's Start pauses a running race and resumes from the pause menu;
// Q on the pause menu quits. A finished race (Completed, Failed): Enter or
// Start for the next race, Escape, the back key or the pad's Back to quit.
LoopAction ReadLoopAction(const Input& input, Enums::GameState state, bool pauseMenuOpen);

class RaceControls {
 public:
  static constexpr float kTriggerThreshold = 0.3f;
  static constexpr float kStickDeadZone = 0.35f;

  void Apply(const ControlState& now, InputController& input);
  // A new race has a fresh input with nothing held.
  void Reset() { last_ = {}; }

 private:
  ControlState last_;
};

}  // namespace kestrio
