#pragma once
// The widget canvases on a window: each frame the window's pointers (mouse
// and fingers) go to the interface event system, and every live canvas is
// drawn after the 3D scene. The windowed loop owns one:
//
//   UiOverlay overlay(engine);
//   ... each frame, after window.PumpEvents() and before engine.Step(dt):
//   overlay.Feed(window.input(), window.width(), window.height());
//   ... in the draw step, after the 3D scene:
//   overlay.Draw(engine, width, height);
#include <array>

#include "platform/Input.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRenderer.h"

namespace kestrio {

class Engine;

class UiOverlay {
 public:
  explicit UiOverlay(Engine& engine) : engine_(&engine), events_(engine) {}

  // Presses, moves and releases since the last frame; a focus loss (nothing
  // held any more) lets every widget go without clicks. The drawable size
  // becomes the device's screen size, which every canvas lays out for.
  void Feed(const Input& input, int width, int height);
  // Draws every live canvas; the renderer is made on first use (the GL
  // context must be current). Does nothing when it cannot be made.
  void Draw(Engine& engine, int width, int height);
  // With the context still current, before the window closes.
  void Shutdown() { renderer_.Shutdown(); }

  UiEventSystem& events() { return events_; }
  UiRenderer& renderer() { return renderer_; }

 private:
  void SetScreen(Engine& engine, int width, int height);

  Engine* engine_;
  UiEventSystem events_;
  UiRenderer renderer_;
  bool initTried_ = false;
  std::array<Vec2, Input::kMaxPointers> last_{};
  std::array<bool, Input::kMaxPointers> down_{};
};

}  // namespace kestrio
