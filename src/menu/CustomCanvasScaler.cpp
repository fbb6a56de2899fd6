/*
 * Puts its object's canvas in match mode at creation and stores a match computed from the
 * reference size and the current resolution; the frame step refits when the resolution differs
 * from the one last fitted.
 */
#include "menu/CustomCanvasScaler.h"

namespace kestrio {

float CustomCanvasScaler::Choose(Vec2 reference, Vec2 screen, bool force) {
  return UiCanvas::FitMatch(reference, screen, force);
}

void CustomCanvasScaler::Fit() {
  if (!canvas) return;
  reference = canvas->reference;
  resolution = canvas->resolution();
  scale = Choose(reference, {static_cast<float>(resolution.width), static_cast<float>(resolution.height)}, force);
  canvas->widthHeightMatch = scale;
}

void CustomCanvasScaler::OnCreate() {
  canvas = gameObject().GetComponent<UiCanvas>();
  if (canvas) canvas->fit = UiFit::Match;  // the match chosen here is the one in force
  Fit();
}

void CustomCanvasScaler::OnFrame() {
  if (!refitOnResize || !canvas) return;
  ScreenResolution now = canvas->resolution();
  // Fit stores the new size, so one resize causes one refit.
  if (now.width != resolution.width || now.height != resolution.height) Fit();
}

}  // namespace kestrio
