#pragma once
// Input that does not come from the window's own event queue: an input
// script (headless or in a window) and the recorder that writes one. Keys go
// by their SDL names ("Escape", "Left", "Return", "A"), so a script reads
// like the keyboard and a recorded key replays as the same key.
#include <string_view>

#include "platform/Input.h"

namespace kestrio {

struct DeviceState;

enum class PointerPhase { Down, Move, Up };

// A game controller's controls as a script presses them: the buttons, and the
// triggers and the left stick pushed all the way.
enum class PadControl {
  A, B, Start, Back, LeftTrigger, RightTrigger, StickLeft, StickRight, StickUp, StickDown,
  DpadUp, DpadDown, DpadLeft, DpadRight, LeftShoulder, RightShoulder, X, Y, Count
};
bool PadControlFromName(std::string_view name, PadControl& out);
std::string_view PadControlName(PadControl control);
// The control's value in a controller state: held, or pushed past what the
// race reads as pressed (a trigger past 0.3, the stick past 0.35).
bool PadControlHeld(const ControllerState& pad, PadControl control);

// The key an SDL scancode stands for; false for keys the game has no use for.
bool KeyFromScancode(int scancode, Key& out);
// SDL key names, case-insensitive, plus the game's own ("Enter", "Back").
bool KeyFromName(std::string_view name, Key& out);
// The SDL name a recording writes for a key (reads back with KeyFromName).
std::string_view KeyScriptName(Key key);
// The SDL scancode of a key (for events pushed into a window's queue).
int KeyScancode(Key key);

// A key going down or up as the window would feed it: Escape and the back
// key also set the frame's back press.
void FeedKey(Input& input, DeviceState& device, Key key, bool down);
// A controller control as the window would feed it (the pad counts as
// connected from then on; B also sets the frame's back press).
void FeedPad(Input& input, DeviceState& device, PadControl control, bool down);

}  // namespace kestrio
