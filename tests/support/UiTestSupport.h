#pragma once
// A headless engine with a screen-sized canvas, for widget tests.
#include <string>

#include "platform/Engine.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTree.h"

namespace kestrio::test {

struct UiWorld {
  Engine engine;
  UiCanvas* canvas = nullptr;
  UiEventSystem events{engine};

  explicit UiWorld(int w = 1920, int h = 1080, float match = 0) {
    engine.device().screenWidth = w;
    engine.device().screenHeight = h;
    canvas = &CreateUiCanvas(engine, "Canvas", match);
  }
  GameObject& root() { return canvas->gameObject(); }

  // A widget of the given size at an anchored position (centre anchors).
  UiRect& Widget(const std::string& name, GameObject& parent, Vec2 pos, Vec2 size) {
    UiRect& r = CreateUiObject(engine, name, &parent);
    r.size = size;
    r.SetAnchoredPosition(pos);
    return r;
  }
  UiImage& Image(const std::string& name, GameObject& parent, Vec2 pos, Vec2 size) {
    return Widget(name, parent, pos, size).gameObject().AddComponent<UiImage>();
  }
  // Window pixels (origin top left) of a canvas point (origin lower left).
  Vec2 Window(Vec2 canvasPoint) {
    float k = canvas->scaleFactor();
    return {canvasPoint.x * k, static_cast<float>(engine.device().screenHeight) - canvasPoint.y * k};
  }
  void Tap(int id, Vec2 window) {
    events.PointerDown(id, window.x, window.y);
    events.PointerUp(id, window.x, window.y);
  }
};

}  // namespace kestrio::test
