#pragma once
// Keeps the footer bar as wide as its canvas, which always covers the
// screen: the bar spans the canvas and its scrolling area leaves 506 units
// for the fixed elements beside it. Follows the canvas width every frame.
#include "platform/Engine.h"
#include "platform/ui/UiCanvas.h"

namespace kestrio {

class UiRect;

class FooterScript : public ComponentOf<FooterScript> {
 public:
  static constexpr float kFixedWidth = 506;

  UiRect* holder = nullptr;    // scene content: the footer bar
  UiRect* viewport = nullptr;  // scene content: its scrolling area
  float scale = 0;             // the match chosen
  Vec2 reference{0, 0};
  ScreenResolution resolution;
  UiCanvas* canvas = nullptr;

  static float Choose(Vec2 reference, Vec2 screen);

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnFrame() override;

 private:
  float CanvasWidth() const;
  void FitWidths();
};

}  // namespace kestrio
