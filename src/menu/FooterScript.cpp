/*
 * Gives the canvas a covering match once, at creation, and then keeps the bar and its scrolling
 * area in step with the width of the canvas's own rect, checked each frame.
 */
#include "menu/FooterScript.h"

#include <cmath>

#include "platform/ui/UiRect.h"

namespace kestrio {

float FooterScript::Choose(Vec2 reference, Vec2 screen) { return UiCanvas::FitMatch(reference, screen, true); }

void FooterScript::OnCreate() {
  canvas = gameObject().GetComponent<UiCanvas>();
  if (!canvas) return;
  canvas->fit = UiFit::Match;  // the match chosen here is the one in force
  reference = canvas->reference;
  resolution = canvas->resolution();
  scale = Choose(reference, {static_cast<float>(resolution.width), static_cast<float>(resolution.height)});
  canvas->widthHeightMatch = scale;
}

float FooterScript::CanvasWidth() const {
  const UiRect* r = gameObject().GetComponent<UiRect>();
  return r ? r->width() : 0;
}

void FooterScript::FitWidths() {
  float w = CanvasWidth();
  if (holder) holder->size.x = w;
  // A canvas 1920 units wide leaves 1920 - 506 = 1414 for the scrolling area.
  if (viewport) viewport->size.x = w - kFixedWidth;
}

void FooterScript::OnFirstEnable() { FitWidths(); }

void FooterScript::OnFrame() {
  // Compared in whole units, so a difference lost in rounding starts no resize.
  if (holder && std::lround(holder->size.x) != std::lround(CanvasWidth())) FitWidths();
}

}  // namespace kestrio
