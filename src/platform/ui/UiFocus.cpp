#include "platform/ui/UiFocus.h"

#include <cmath>
#include <limits>

#include "platform/Engine.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiPressable.h"
#include "platform/ui/UiRect.h"

namespace kestrio {

namespace {
constexpr int kRingSortOrder = 30000;  // above every screen and popup
constexpr float kRingGap = 6;          // pixels between the widget and the ring
constexpr float kRingWidth = 4;
constexpr float kRowBand = 40;  // pixels: tops this close count as one row
constexpr float kOffAxis = 100000;  // a move's penalty for leaving the arrow's 45 degree cone
constexpr float kSteepest = 3;      // sideways per step ahead beyond which a widget is not that way
const Color kRingColor{1.0f, 0.82f, 0.2f, 1.0f};
}  // namespace

UiBox UiNodeScreenBox(const UiNode& n) {
  const Vec2 corners[4] = {n.toScreen.Apply({n.local.x, n.local.y}), n.toScreen.Apply({n.local.xMax(), n.local.y}),
                           n.toScreen.Apply({n.local.x, n.local.yMax()}),
                           n.toScreen.Apply({n.local.xMax(), n.local.yMax()})};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& c : corners) {
    x0 = std::fmin(x0, c.x);
    x1 = std::fmax(x1, c.x);
    y0 = std::fmin(y0, c.y);
    y1 = std::fmax(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

UiFocus::UiFocus(Engine& engine, UiEventSystem& events) : engine_(&engine), events_(&events) {
  candidates_.reserve(64);
}

UiFocus::~UiFocus() = default;

void UiFocus::Gather() {
  candidates_.clear();
  tree_.Gather(*engine_);
  const auto& nodes = tree_.nodes();
  for (int i : tree_.drawOrder()) {
    const UiNode& n = nodes[i];
    if (!n.pressable || !n.interactable || !n.touchable || n.alpha <= 0.01f || !n.pressable->interactable()) continue;
    if (n.object == ring_) continue;
    const UiBox box = UiNodeScreenBox(n);
    if (box.w <= 0 || box.h <= 0) continue;
    const Vec2 centre = box.center();
    if (n.hasClip && !n.clip.Contains(centre)) continue;  // scrolled out of its view
    // On top at its centre: what a tap there would press.
    const int hit = tree_.HitTest(centre);
    if (hit < 0 || tree_.PressableAt(hit) != i) continue;
    candidates_.push_back({n.pressable, n.object, box});
  }
}

const std::vector<UiFocus::Candidate>& UiFocus::Candidates() {
  Gather();
  return candidates_;
}

int UiFocus::IndexOf(const UiPressable* p) const {
  if (!p) return -1;
  for (std::size_t i = 0; i < candidates_.size(); ++i)
    if (candidates_[i].pressable == p) return static_cast<int>(i);
  return -1;
}

UiPressable* UiFocus::focused() const { return events_->focus; }

GameObject* UiFocus::focusedObject() const {
  return events_->focus ? &events_->focus->component().gameObject() : nullptr;
}

bool UiFocus::Move(UiDirection direction) {
  Gather();
  ringShown_ = true;
  const int from = IndexOf(events_->focus);
  int best = -1;
  float bestScore = std::numeric_limits<float>::max();
  if (from < 0) {
    // Reading order: the highest row first (tops within a band share a
    // row), then from the left; an advert's close button in its corner
    // comes before the card below it.
    // The screen's main action comes before all of them.
    const float screenHeight = tree_.screenSize().y;
    for (std::size_t i = 0; i < candidates_.size(); ++i)
      if (candidates_[i].pressable->firstFocus) best = static_cast<int>(i);
    for (std::size_t i = 0; i < candidates_.size() && best < 0; ++i) {
      const Vec2 c = candidates_[i].screen.center();
      const float row = std::floor((screenHeight - candidates_[i].screen.yMax()) / kRowBand);
      const float score = row * 100000 + c.x;
      if (score < bestScore) { bestScore = score; best = static_cast<int>(i); }
    }
  } else {
    const UiBox& a = candidates_[static_cast<std::size_t>(from)].screen;
    const Vec2 c = a.center();
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
      if (static_cast<int>(i) == from) continue;
      const Vec2 p = candidates_[i].screen.center();
      const float dx = p.x - c.x, dy = p.y - c.y;
      float along = 0, across = 0;
      switch (direction) {
        case UiDirection::Right: along = dx; across = dy; break;
        case UiDirection::Left: along = -dx; across = dy; break;
        case UiDirection::Up: along = dy; across = dx; break;
        case UiDirection::Down: along = -dy; across = dx; break;
      }
      if (along < 1) continue;  // not that way
      // Straight ahead beats a shorter hop sideways, and anything within 45
      // degrees of the arrow beats what lies more to the side than ahead.
      const float side = std::fabs(across);
      // Nearly square to the arrow is not that way either: Right from the
      // bottom corner does not jump to the top of the screen.
      if (side > kSteepest * along) continue;
      const float score = along + 2 * side + (side > along ? kOffAxis : 0);
      if (score < bestScore) { bestScore = score; best = static_cast<int>(i); }
    }
  }
  if (best < 0) {
    PlaceRing(from >= 0 ? &candidates_[static_cast<std::size_t>(from)].screen : nullptr);
    return false;
  }
  events_->focus = candidates_[static_cast<std::size_t>(best)].pressable;
  PlaceRing(&candidates_[static_cast<std::size_t>(best)].screen);
  return true;
}

bool UiFocus::Activate() {
  Gather();
  const int at = IndexOf(events_->focus);
  if (at < 0) {
    events_->focus = nullptr;
    return false;
  }
  TapAt(candidates_[static_cast<std::size_t>(at)].screen);
  return true;
}

bool UiFocus::Press(const UiPressable* widget) {
  if (!widget) return false;
  Gather();
  const int at = IndexOf(widget);
  if (at < 0) return false;
  TapAt(candidates_[static_cast<std::size_t>(at)].screen);
  return true;
}

void UiFocus::TapAt(const UiBox& box) {
  const Vec2 c = box.center();
  const float y = tree_.screenSize().y - c.y;  // window pixels run downwards
  events_->PointerDown(kPointerId, c.x, y);
  events_->PointerUp(kPointerId, c.x, y);
  // A key press is not a pointer press: the focus stays where the keys put it.
  events_->TakeLastPressed();
}

void UiFocus::Follow(UiPressable* pressed) {
  events_->focus = pressed;
}

void UiFocus::Update() {
  if (UiPressable* p = events_->TakeLastPressed()) Follow(p);
  // Without the ring there is nothing to place: a race whose pedals took the
  // focus does not walk the widget tree every frame. Move, Activate and Press
  // check the focus themselves.
  if (!ringShown_) {
    PlaceRing(nullptr);
    return;
  }
  Gather();
  const int at = IndexOf(events_->focus);
  if (at < 0) events_->focus = nullptr;
  PlaceRing(at >= 0 ? &candidates_[static_cast<std::size_t>(at)].screen : nullptr);
}

void UiFocus::PlaceRing(const UiBox* box) {
  if (!box) {
    if (ring_) ring_->SetActive(false);
    return;
  }
  if (!ring_) {
    UiCanvas& canvas = CreateUiCanvas(*engine_, "FocusRing", 0, kRingSortOrder);
    ring_ = &canvas.gameObject();
    ring_->KeepAcrossScenes();
    UiLayer& layer = ring_->AddComponent<UiLayer>();
    layer.receivesTouches = false;
    for (const char* edge : {"left", "right", "bottom", "top"}) {
      UiRect& r = CreateUiObject(*engine_, edge, ring_);
      r.SetAnchors({0, 0}, {0, 0});
      r.pivot = {0, 0};
      UiImage& image = r.gameObject().AddComponent<UiImage>();
      image.color = kRingColor;
    }
  }
  // One canvas unit per pixel, whatever the window size.
  UiCanvas* canvas = ring_->GetComponent<UiCanvas>();
  const Vec2 screen = tree_.screenSize();
  if (screen.x > 0 && screen.y > 0) canvas->reference = screen;
  const float x = box->x - kRingGap - kRingWidth, y = box->y - kRingGap - kRingWidth;
  const float w = box->w + 2 * (kRingGap + kRingWidth), h = box->h + 2 * (kRingGap + kRingWidth);
  const UiBox edges[4] = {{x, y, kRingWidth, h}, {x + w - kRingWidth, y, kRingWidth, h}, {x, y, w, kRingWidth},
                          {x, y + h - kRingWidth, w, kRingWidth}};
  const auto& kids = ring_->transform().children();
  for (std::size_t i = 0; i < kids.size() && i < 4; ++i) {
    UiRect* r = kids[i]->gameObject().GetComponent<UiRect>();
    r->SetAnchoredPosition({edges[i].x, edges[i].y});
    r->size = {edges[i].w, edges[i].h};
  }
  ring_->SetActive(true);
}

}  // namespace kestrio
