#pragma once
// Platform input state: keys, pointers (mouse and touch), one game controller.
// The window fills it from the event queue once per frame; game code reads it.
// Without a window (headless, tests) it stays empty unless code feeds it.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Math.h"

namespace kestrio {

enum class Key : int {
  Left, Right, Up, Down,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Escape, Enter, Backspace, Tab, Shift, Control, Alt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Back,  // the mobile back key
  Count
};

std::string_view KeyName(Key key);

struct ButtonState {
  bool held = false;
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  uint32_t order = 0;     // grows with each press of any key or button: which of a frame's presses came first
};

struct Pointer {
  static constexpr int64_t kMouse = -1;
  int64_t id = 0;        // kMouse or the touch finger id
  bool active = false;   // slot in use (mouse: always once seen; touch: down or released this frame)
  Vec2 position{0, 0};   // window pixels, origin top left
  bool down = false;
  bool pressed = false;
  bool released = false;
};

struct ControllerState {
  bool connected = false;
  float leftStickX = 0;     // -1 .. 1, dead zone removed
  float leftStickY = 0;     // -1 .. 1, up is positive
  float leftTrigger = 0;    // 0 .. 1
  float rightTrigger = 0;
  ButtonState a, b, start, back;
  ButtonState x, y, leftShoulder, rightShoulder;
  ButtonState dpadUp, dpadDown, dpadLeft, dpadRight;
};

// How the screen is turned relative to the device's natural (portrait) axes.
enum class ScreenOrientation { Portrait, PortraitFlipped, LandscapeRightUp, LandscapeLeftUp };

// Converts an accelerometer reading (m/s^2, natural device axes, reaction
// to gravity: flat face up reads +9.8 z) into the game's acceleration (g
// units in screen axes pointing with gravity: flat face up is (0, 0, -1)),
// so tilting the right edge of the screen down gives positive x in either
// landscape orientation.
Vec3 SensorToGameAcceleration(const Vec3& sensor, ScreenOrientation orientation);

class Input {
 public:
  static constexpr int kMaxPointers = 11;  // mouse + ten fingers

  // The input the window fills; every engine frame reads the same one.
  static Input& Global();

  // Clears the per-frame edges; called before the new frame's events.
  void BeginFrame();

  bool GetKey(Key k) const { return keys_[Index(k)].held; }
  bool GetKeyDown(Key k) const { return keys_[Index(k)].pressed; }
  bool GetKeyUp(Key k) const { return keys_[Index(k)].released; }
  const ButtonState& KeyState(Key k) const { return keys_[Index(k)]; }
  bool AnyKeyDown() const;

  const std::array<Pointer, kMaxPointers>& pointers() const { return pointers_; }
  const Pointer* FindPointer(int64_t id) const;
  const Pointer& mouse() const { return pointers_[0]; }
  Vec2 mouseWheel() const { return wheel_; }

  const ControllerState& controller() const { return controller_; }
  ControllerState& mutableController() { return controller_; }

  // Feeding (window layer, tests).
  void SetKey(Key k, bool down);
  void SetMouseButton(bool down);
  void MoveMouse(Vec2 position);
  void AddWheel(Vec2 delta) { wheel_ += delta; }
  void TouchDown(int64_t id, Vec2 position);
  void TouchMove(int64_t id, Vec2 position);
  void TouchUp(int64_t id, Vec2 position);
  void SetControllerButton(ButtonState& button, bool down);
  void ReleaseAll();  // focus lost: nothing stays held

 private:
  static int Index(Key k) { return static_cast<int>(k); }
  Pointer* TouchSlot(int64_t id, bool create);

  std::array<ButtonState, static_cast<int>(Key::Count)> keys_{};
  std::array<Pointer, kMaxPointers> pointers_{};
  ControllerState controller_;
  Vec2 wheel_{0, 0};
};

}  // namespace kestrio
