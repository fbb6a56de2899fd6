/*
 * Turns raw key, pointer and controller changes into per-frame state. BeginFrame clears the last
 * frame's edges, then the Set and Touch calls record new ones by comparing each change with the
 * stored state, so a repeated down adds no second press. A press and release inside one frame
 * leave both edges set. Slot 0 of the pointers is the mouse's, and touches share the rest by
 * finger id.
 */
#include "platform/Input.h"

namespace kestrio {

namespace {
// Indexed by Key value, so the order must follow the enum; the assert below checks only the count.
constexpr std::string_view kKeyNames[] = {
    "Left", "Right", "Up", "Down",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Escape", "Enter", "Backspace", "Tab", "Shift", "Control", "Alt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Back"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));

// One counter for all keys and controller buttons, so their presses can be compared; the first
// press gets 1.
uint32_t gPresses = 0;

void Press(ButtonState& b, bool down) {
  if (down && !b.held) {
    b.pressed = true;
    b.order = ++gPresses;
  }
  if (!down && b.held) b.released = true;
  b.held = down;
}
}  // namespace

std::string_view KeyName(Key key) {
  auto i = static_cast<std::size_t>(key);
  return i < std::size(kKeyNames) ? kKeyNames[i] : std::string_view("?");
}

Vec3 SensorToGameAcceleration(const Vec3& v, ScreenOrientation orientation) {
  constexpr float kGravity = 9.80665f;
  // Rotates the reading into screen axes, then negates it because the sensor reports the reaction
  // to gravity. Example: (0, 9.80665, 0) in LandscapeRightUp becomes (-9.80665, 0, 0) on screen
  // and returns x = 1.
  Vec3 screen = v;
  switch (orientation) {
    case ScreenOrientation::LandscapeRightUp: screen = Vec3(-v.y, v.x, v.z); break;
    case ScreenOrientation::LandscapeLeftUp: screen = Vec3(v.y, -v.x, v.z); break;
    case ScreenOrientation::PortraitFlipped: screen = Vec3(-v.x, -v.y, v.z); break;
    case ScreenOrientation::Portrait: break;
  }
  return -screen / kGravity;
}

Input& Input::Global() {
  static Input input;
  return input;
}

void Input::BeginFrame() {
  for (auto& k : keys_) k.pressed = k.released = false;
  for (std::size_t i = 0; i < pointers_.size(); ++i) {
    Pointer& p = pointers_[i];
    // A finger lifted last frame frees its slot now.
    if (i > 0 && p.released && !p.down) p.active = false;
    p.pressed = p.released = false;
  }
  ControllerState& c = controller_;
  for (ButtonState* b : {&c.a, &c.b, &c.start, &c.back, &c.x, &c.y, &c.leftShoulder, &c.rightShoulder, &c.dpadUp,
                         &c.dpadDown, &c.dpadLeft, &c.dpadRight})
    b->pressed = b->released = false;
  // The wheel sums the frame's deltas, so it restarts at zero; sticks and triggers are levels and
  // carry over.
  wheel_ = {0, 0};
}

bool Input::AnyKeyDown() const {
  for (auto& k : keys_)
    if (k.pressed) return true;
  return false;
}

const Pointer* Input::FindPointer(int64_t id) const {
  for (auto& p : pointers_)
    if (p.active && p.id == id) return &p;
  return nullptr;
}

void Input::SetKey(Key k, bool down) { Press(keys_[Index(k)], down); }

void Input::SetMouseButton(bool down) {
  Pointer& m = pointers_[0];
  m.id = Pointer::kMouse;
  m.active = true;
  if (down && !m.down) m.pressed = true;
  if (!down && m.down) m.released = true;
  m.down = down;
}

void Input::MoveMouse(Vec2 position) {
  Pointer& m = pointers_[0];
  m.id = Pointer::kMouse;
  m.active = true;
  m.position = position;
}

// Looks for the finger's own slot first, so one that lifts and lands again within a frame reuses
// it instead of taking a second.
Pointer* Input::TouchSlot(int64_t id, bool create) {
  for (std::size_t i = 1; i < pointers_.size(); ++i)
    if (pointers_[i].active && pointers_[i].id == id) return &pointers_[i];
  if (!create) return nullptr;
  for (std::size_t i = 1; i < pointers_.size(); ++i)
    if (!pointers_[i].active) {
      // Clears the position and flags left by the slot's previous finger.
      pointers_[i] = Pointer{};
      pointers_[i].id = id;
      pointers_[i].active = true;
      return &pointers_[i];
    }
  return nullptr;  // more fingers than slots: the extra ones are ignored
}

void Input::TouchDown(int64_t id, Vec2 position) {
  if (Pointer* p = TouchSlot(id, true)) {
    p->position = position;
    if (!p->down) p->pressed = true;
    p->down = true;
  }
}

void Input::TouchMove(int64_t id, Vec2 position) {
  if (Pointer* p = TouchSlot(id, false)) p->position = position;
}

void Input::TouchUp(int64_t id, Vec2 position) {
  if (Pointer* p = TouchSlot(id, false)) {
    p->position = position;
    if (p->down) p->released = true;
    p->down = false;
  }
}

void Input::SetControllerButton(ButtonState& button, bool down) { Press(button, down); }

// Goes through the normal release path, so whatever was held shows a released edge this frame.
void Input::ReleaseAll() {
  for (auto& k : keys_) Press(k, false);
  SetMouseButton(false);
  for (std::size_t i = 1; i < pointers_.size(); ++i)
    if (pointers_[i].active && pointers_[i].down) TouchUp(pointers_[i].id, pointers_[i].position);
  ControllerState& c = controller_;
  for (ButtonState* b : {&c.a, &c.b, &c.start, &c.back, &c.x, &c.y, &c.leftShoulder, &c.rightShoulder, &c.dpadUp,
                         &c.dpadDown, &c.dpadLeft, &c.dpadRight})
    Press(*b, false);
}

}  // namespace kestrio
