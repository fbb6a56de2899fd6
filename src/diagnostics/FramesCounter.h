#pragma once
// A developer aid: one line at the top left with the smoothed frame time,
// the frame rate, the machine's memory and a free text. Smoothed on unscaled
// time, so it keeps measuring while the game is paused.
#include <string>
#include <string_view>

#include "platform/Engine.h"

namespace kestrio {

class FramesCounter : public ComponentOf<FramesCounter>, public SingleInstance<FramesCounter> {
 public:
  static FramesCounter* instance() { return Instance(); }
  static constexpr float kSmoothing = 0.1f;

  std::string fps;     // free text after the figures (scene-set)
  float deltaTime = 0; // smoothed frame time, seconds

  FramesCounter() = default;
  FramesCounter(const FramesCounter& o) : ComponentOf<FramesCounter>(o), fps(o.fps), deltaTime(o.deltaTime) {}

  // The label's height and font size for a screen this many pixels high.
  static int FontSize(int screenHeight) { return screenHeight * 2 / 100; }
  // "16.7 ms (60 fps - 3072) " and the free text; valid until the next call.
  std::string_view Line(int memoryMB);

  void OnCreate() override;
  void OnFrame() override;
  void OnAfterFrame() override;
  void OnDestroyed() override;

 private:
  bool duplicate_ = false;
  char line_[192] = {};
};

}  // namespace kestrio
