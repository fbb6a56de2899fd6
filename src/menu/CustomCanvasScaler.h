#pragma once
// Chooses how a canvas laid out for one reference resolution is scaled on a
// screen of another aspect ratio: the whole layout fits on the screen (extra
// room along one axis), or with `force` it covers the screen (the overhang
// along one axis is cut off). The choice is the canvas's width/height match,
// 0 (by width) or 1 (by height). Made when the object is created, and again
// when the window changes size while `refitOnResize` is set, so a resized
// window keeps the whole layout on screen.
#include "platform/Engine.h"
#include "platform/ui/UiCanvas.h"

namespace kestrio {

class CustomCanvasScaler : public ComponentOf<CustomCanvasScaler> {
 public:
  bool force = false;  // scene content
  float scale = 0;     // the match chosen
  Vec2 reference{0, 0};
  ScreenResolution resolution;
  UiCanvas* canvas = nullptr;
  bool refitOnResize = true;

  // The match for a reference on a screen: 1 scales by height, 0 by width.
  static float Choose(Vec2 reference, Vec2 screen, bool force);

  void OnCreate() override;
  void OnFrame() override;

 private:
  void Fit();
};

}  // namespace kestrio
