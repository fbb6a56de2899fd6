#pragma once
// Immediate-mode labels for diagnostics: queue a string at a window position
// during a frame and the renderer draws it on top of everything that frame.
// Up to kMaxLabels per frame; the same string at the same slot keeps its
// layout, so a label redrawn every frame costs no layout or allocation.
#include <cstdint>
#include <string_view>

#include "platform/ui/UiTypes.h"

namespace kestrio {

class Engine;
class UiText;

class UiLabel {
 public:
  static constexpr int kMaxLabels = 32;

  // box: window pixels, origin top left, y down; fontSize in pixels.
  static void Draw(Engine& engine, UiBox box, std::string_view text, float fontSize, Color color,
                   UiHAlign h = UiHAlign::Left, UiVAlign v = UiVAlign::Top);
  static void Draw(Engine& engine, float x, float y, std::string_view text, float fontSize = 18,
                   Color color = {1, 1, 1, 1});

  // Renderer side: the labels queued for the current frame.
  struct Entry {
    UiBox box;  // window pixels, origin top left
    UiText* text;
  };
  static int Count(const Engine& engine);
  static Entry Get(int i);
  static void Consume();  // after drawing
};

}  // namespace kestrio
