#pragma once
// A script's input goes into the window's event queue: the player's path.
#include "app/ScriptedInput.h"
#include "platform/Window.h"

namespace kestrio {

class WindowInputSink : public InputSink {
 public:
  explicit WindowInputSink(Window& window) : window_(window) {}
  void KeyChange(Key key, bool down) override { window_.QueueKey(key, down); }
  void PadChange(PadControl control, bool down) override { window_.QueuePad(control, down); }
  void PointerChange(int finger, PointerPhase phase, Vec2 pixels) override { window_.QueuePointer(finger, phase, pixels); }

 private:
  Window& window_;
};

}  // namespace kestrio
