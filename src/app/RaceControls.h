#pragma once
// The player's keyboard and game controller in the window, folded into the
// four race buttons (mouse and touch press the HUD's own buttons). Button events go
// to the race input only when a control changes, as on-screen buttons would.
#include <cstdint>

#include "data/Enums.h"
#include "data/KeyBindings.h"
#include "platform/Input.h"

namespace kestrio {

class RaceState;
class InputController;

struct ControlState {
  bool accelerate = false, brake = false, left = false, right = false;
  bool operator==(const ControlState&) const = default;
};

// Keyboard: the player's keys (by default Up/W accelerate, Down/S or Space
// brake, Left/A and Right/D steer). Controller: right trigger or A
// accelerates, left trigger or B brakes, the left stick steers beyond its
// dead zone.
ControlState ReadControls(const Input& input, const KeyBindings& keys = {});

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

// True once for each crash of the race's bike (the crash count the race
// publishes): the window shakes the controller then.
class CrashRumble {
 public:
  bool Crashed(const RaceState* race);

 private:
  uint64_t race_ = 0;  // the race number of the race counted
  int crashes_ = 0;
};

}  // namespace kestrio
