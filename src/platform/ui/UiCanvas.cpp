/*
 * Turns the device's pixel size into a canvas scale and a root-to-screen transform, computed
 * afresh on each call, so a resize needs no notification. The fit picks the match, the match gives
 * the scale, and the scale gives the canvas size. Canvases also join a process-wide list on
 * creation and leave it on destruction, with a flag that keeps each one listed at most once.
 */
#include "platform/ui/UiCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/ui/UiRect.h"

namespace kestrio {

namespace {
std::vector<UiCanvas*>& Registry() {
  static std::vector<UiCanvas*> live;
  return live;
}
}  // namespace

// registered_ stays false in the copy; copied as true, it would make OnCreate skip listing the new
// canvas.
UiCanvas::UiCanvas(const UiCanvas& other)
    : ComponentOf<UiCanvas>(other),
      reference(other.reference),
      widthHeightMatch(other.widthHeightMatch),
      fit(other.fit),
      sortOrder(other.sortOrder) {}

UiCanvas::~UiCanvas() { Unregister(); }

const std::vector<UiCanvas*>& UiCanvas::Live() { return Registry(); }

void UiCanvas::OnCreate() {
  EnsureUiRect(gameObject());
  if (!registered_) {
    Registry().push_back(this);
    registered_ = true;
  }
}

void UiCanvas::OnDestroyed() { Unregister(); }

void UiCanvas::Unregister() {
  if (!registered_) return;
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  registered_ = false;
}

float UiCanvas::ScaleFor(Vec2 reference, Vec2 screen, float match) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float m = std::clamp(match, 0.0f, 1.0f);
  float lw = std::log2(screen.x / reference.x);
  float lh = std::log2(screen.y / reference.y);
  // Twice the width (lw = 1) at equal height (lh = 0) with match 0.5 gives 2^0.5, about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

float UiCanvas::FitMatch(Vec2 reference, Vec2 screen, bool cover) {
  if (screen.x <= 0 || screen.y <= 0) return 0;
  float a = reference.x / screen.x, b = reference.y / screen.y;
  // Scaling by height gives h / ry, by width w / rx; a <= b means w / rx >= h / ry.
  return (cover ? a >= b : a <= b) ? 1.0f : 0.0f;
}

ScreenResolution UiCanvas::resolution() const {
  const DeviceState& d = engine().device();
  return {d.screenWidth, d.screenHeight, d.refreshRate};
}

Vec2 UiCanvas::screenSize() const {
  const DeviceState& d = engine().device();
  // At least one pixel each way keeps the scale above zero, so canvasSize can divide by it.
  return {static_cast<float>(std::max(1, d.screenWidth)), static_cast<float>(std::max(1, d.screenHeight))};
}

float UiCanvas::scaleFactor() const {
  Vec2 screen = screenSize();
  float match = fit == UiFit::Match ? widthHeightMatch : FitMatch(reference, screen, fit == UiFit::Cover);
  return ScaleFor(reference, screen, match);
}

Vec2 UiCanvas::canvasSize() const { return screenSize() / scaleFactor(); }

bool UiCanvas::isRoot() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<UiCanvas>()) return false;
  return true;
}

UiAffine UiCanvas::RootToScreen() const {
  Vec2 s = screenSize();
  float k = scaleFactor();
  // The root rectangle's pivot is the screen centre.
  Vec2 pivot{0.5f, 0.5f};
  if (auto* r = gameObject().GetComponent<UiRect>()) pivot = r->pivot;
  // The right-hand factor applies first: scale about the pivot, then move to the pivot's screen
  // position.
  return UiAffine::Translate(s * pivot) * UiAffine::Scale({k, k});
}

UiCanvas& CreateUiCanvas(Engine& engine, std::string name, float match, int sortOrder) {
  GameObject& o = engine.CreateObject(std::move(name));
  EnsureUiRect(o);
  auto& c = o.AddComponent<UiCanvas>();
  c.widthHeightMatch = match;
  c.sortOrder = sortOrder;
  return c;
}

}  // namespace kestrio
