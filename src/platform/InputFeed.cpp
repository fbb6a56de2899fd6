/*
 * Translates keys and pad controls to and from script names and SDL scancodes, and feeds them into
 * Input. A key name goes through SDL's table to a scancode and then to a Key, with the game's own
 * key names as the fallback; KeyScriptName runs the other way. FeedKey and FeedPad write the same
 * Input state that PadControlHeld and game code read, and they raise the back-press flag in
 * DeviceState, which nothing here lowers.
 */
#include "platform/InputFeed.h"

#include <SDL.h>

#include <cctype>
#include <string>

#include "platform/Engine.h"

namespace kestrio {

// Writes out only when it returns true. The range branches rely on both enums listing these keys
// consecutively: SDL_SCANCODE_C is two past SDL_SCANCODE_A, so it gives Key::A + 2, which is
// Key::C.
bool KeyFromScancode(int code, Key& out) {
  const auto sc = static_cast<SDL_Scancode>(code);
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    out = static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    return true;
  }
  // SDL places 0 after 9 while Key places Num0 before Num1, so this run stops at 9 and zero has
  // its own case below.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    out = static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    return true;
  }
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
    out = static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    return true;
  }
  switch (sc) {
    case SDL_SCANCODE_0: out = Key::Num0; return true;
    case SDL_SCANCODE_LEFT: out = Key::Left; return true;
    case SDL_SCANCODE_RIGHT: out = Key::Right; return true;
    case SDL_SCANCODE_UP: out = Key::Up; return true;
    case SDL_SCANCODE_DOWN: out = Key::Down; return true;
    case SDL_SCANCODE_SPACE: out = Key::Space; return true;
    case SDL_SCANCODE_ESCAPE: out = Key::Escape; return true;
    // Left and right variants, and both enter keys, fold into one Key, so which of them was
    // pressed is lost.
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: out = Key::Enter; return true;
    case SDL_SCANCODE_BACKSPACE: out = Key::Backspace; return true;
    case SDL_SCANCODE_TAB: out = Key::Tab; return true;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: out = Key::Shift; return true;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: out = Key::Control; return true;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: out = Key::Alt; return true;
    case SDL_SCANCODE_AC_BACK: out = Key::Back; return true;
    default: return false;
  }
}

// Inverse of KeyFromScancode: every real key maps to a scancode that maps back to it. Where
// several scancodes share a Key, one stands for all, so right shift becomes Key::Shift and comes
// back as left shift. Key::Count gives SDL_SCANCODE_UNKNOWN.
int KeyScancode(Key key) {
  const int k = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return SDL_SCANCODE_A + (k - static_cast<int>(Key::A));
  if (key >= Key::Num1 && key <= Key::Num9) return SDL_SCANCODE_1 + (k - static_cast<int>(Key::Num1));
  if (key >= Key::F1 && key <= Key::F12) return SDL_SCANCODE_F1 + (k - static_cast<int>(Key::F1));
  switch (key) {
    case Key::Num0: return SDL_SCANCODE_0;
    case Key::Left: return SDL_SCANCODE_LEFT;
    case Key::Right: return SDL_SCANCODE_RIGHT;
    case Key::Up: return SDL_SCANCODE_UP;
    case Key::Down: return SDL_SCANCODE_DOWN;
    case Key::Space: return SDL_SCANCODE_SPACE;
    case Key::Escape: return SDL_SCANCODE_ESCAPE;
    case Key::Enter: return SDL_SCANCODE_RETURN;
    case Key::Backspace: return SDL_SCANCODE_BACKSPACE;
    case Key::Tab: return SDL_SCANCODE_TAB;
    case Key::Shift: return SDL_SCANCODE_LSHIFT;
    case Key::Control: return SDL_SCANCODE_LCTRL;
    case Key::Alt: return SDL_SCANCODE_LALT;
    case Key::Back: return SDL_SCANCODE_AC_BACK;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

// SDL names win over the game's own. "Return" resolves through SDL's table, while "Enter" is no
// SDL name and is found in the loop below. On failure out keeps its value.
bool KeyFromName(std::string_view name, Key& out) {
  if (name.empty() || name.size() > 32) return false;
  // SDL wants a null-terminated string, which a string_view does not promise.
  const std::string text(name);
  // The scancode table is plain data: no SDL subsystem needs to be up.
  const SDL_Scancode sc = SDL_GetScancodeFromName(text.c_str());
  // A name SDL knows but the game has no Key for also falls through to the loop.
  if (sc != SDL_SCANCODE_UNKNOWN && KeyFromScancode(sc, out)) return true;
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
    const std::string_view own = KeyName(static_cast<Key>(i));
    if (own.size() != name.size()) continue;
    bool same = true;
    // The casts keep negative char values out of tolower, where they would be undefined behaviour.
    for (std::size_t c = 0; c < own.size() && same; ++c)
      same = std::tolower(static_cast<unsigned char>(own[c])) == std::tolower(static_cast<unsigned char>(name[c]));
    if (same) {
      out = static_cast<Key>(i);
      return true;
    }
  }
  return false;
}

// Example: Key::Enter gives SDL_SCANCODE_RETURN and so "Return", which KeyFromName turns back into
// Key::Enter. KeyName serves only values without a scancode.
std::string_view KeyScriptName(Key key) {
  const int sc = KeyScancode(key);
  if (sc == SDL_SCANCODE_UNKNOWN) return KeyName(key);
  return SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
}

namespace {
// Indexed by PadControl value, so a new control needs its name at the same position; the assert
// compares only the counts.
constexpr std::string_view kPadNames[] = {"A", "B", "Start", "Back", "LeftTrigger", "RightTrigger",
                                          "StickLeft", "StickRight", "StickUp", "StickDown", "DpadUp",
                                          "DpadDown", "DpadLeft", "DpadRight", "LeftShoulder", "RightShoulder", "X", "Y"};
static_assert(std::size(kPadNames) == static_cast<std::size_t>(PadControl::Count));
}  // namespace

// Matches exactly, unlike KeyFromName: "Start" is found, "start" is not.
bool PadControlFromName(std::string_view name, PadControl& out) {
  for (std::size_t i = 0; i < std::size(kPadNames); ++i)
    if (kPadNames[i] == name) {
      out = static_cast<PadControl>(i);
      return true;
    }
  return false;
}

std::string_view PadControlName(PadControl control) {
  const auto i = static_cast<std::size_t>(control);
  return i < std::size(kPadNames) ? kPadNames[i] : std::string_view("?");
}

// Comparisons are strict, so a stick at exactly 0.35 does not count as held. The full 1.0 that
// FeedPad writes passes every threshold, and its 0 passes none.
bool PadControlHeld(const ControllerState& pad, PadControl control) {
  switch (control) {
    case PadControl::A: return pad.a.held;
    case PadControl::B: return pad.b.held;
    case PadControl::Start: return pad.start.held;
    case PadControl::Back: return pad.back.held;
    case PadControl::LeftTrigger: return pad.leftTrigger > 0.3f;
    case PadControl::RightTrigger: return pad.rightTrigger > 0.3f;
    case PadControl::StickLeft: return pad.leftStickX < -0.35f;
    case PadControl::StickRight: return pad.leftStickX > 0.35f;
    case PadControl::StickUp: return pad.leftStickY > 0.35f;
    case PadControl::StickDown: return pad.leftStickY < -0.35f;
    case PadControl::DpadUp: return pad.dpadUp.held;
    case PadControl::DpadDown: return pad.dpadDown.held;
    case PadControl::DpadLeft: return pad.dpadLeft.held;
    case PadControl::DpadRight: return pad.dpadRight.held;
    case PadControl::LeftShoulder: return pad.leftShoulder.held;
    case PadControl::RightShoulder: return pad.rightShoulder.held;
    case PadControl::X: return pad.x.held;
    case PadControl::Y: return pad.y.held;
    case PadControl::Count: break;
  }
  return false;
}

void FeedPad(Input& input, DeviceState& device, PadControl control, bool down) {
  ControllerState& c = input.mutableController();
  c.connected = true;
  // Triggers and sticks have no edges, so they are set directly as levels. Opposite stick
  // directions write the same axis with opposite signs, StickLeft down giving -1 and StickRight
  // down 1, and the latest call decides the value.
  const float full = down ? 1.0f : 0.0f;
  switch (control) {
    case PadControl::A: input.SetControllerButton(c.a, down); break;
    case PadControl::B:
      input.SetControllerButton(c.b, down);
      // Raised on the way down only, so letting go of B is not a second back press.
      // PadControl::Back changes just its own button.
      if (down) device.backPressedThisFrame = true;
      break;
    case PadControl::Start: input.SetControllerButton(c.start, down); break;
    case PadControl::Back: input.SetControllerButton(c.back, down); break;
    case PadControl::LeftTrigger: c.leftTrigger = full; break;
    case PadControl::RightTrigger: c.rightTrigger = full; break;
    case PadControl::StickLeft: c.leftStickX = -full; break;
    case PadControl::StickRight: c.leftStickX = full; break;
    case PadControl::StickUp: c.leftStickY = full; break;
    case PadControl::StickDown: c.leftStickY = -full; break;
    case PadControl::DpadUp: input.SetControllerButton(c.dpadUp, down); break;
    case PadControl::DpadDown: input.SetControllerButton(c.dpadDown, down); break;
    case PadControl::DpadLeft: input.SetControllerButton(c.dpadLeft, down); break;
    case PadControl::DpadRight: input.SetControllerButton(c.dpadRight, down); break;
    case PadControl::LeftShoulder: input.SetControllerButton(c.leftShoulder, down); break;
    case PadControl::RightShoulder: input.SetControllerButton(c.rightShoulder, down); break;
    case PadControl::X: input.SetControllerButton(c.x, down); break;
    case PadControl::Y: input.SetControllerButton(c.y, down); break;
    case PadControl::Count: break;
  }
}

// The back flag follows each down call, even a repeat for which SetKey records no new press.
void FeedKey(Input& input, DeviceState& device, Key key, bool down) {
  input.SetKey(key, down);
  if (down && (key == Key::Escape || key == Key::Back)) device.backPressedThisFrame = true;
}

}  // namespace kestrio
