/*
 * Moves a content rectangle inside a view and expresses its offset as a normalized position.
 * ContentBox measures both boxes in the view's units and MoveContent applies shifts, so jumps,
 * drags and glide share one frame of reference. Drag events move the content at once and add to
 * pendingDelta_; OnFrame turns that sum into velocity_ while the pointer is down and spends the
 * velocity as glide afterwards.
 */
#include "platform/ui/UiScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"

namespace kestrio {

// content still points into the source's tree here; contentPath_ remembers where it sat under the
// source until OnCreate looks it up under the copy. Listeners and drag state are not copied.
UiScrollView::UiScrollView(const UiScrollView& o)
    : ComponentOf<UiScrollView>(o),
      content(o.content),
      horizontal(o.horizontal),
      vertical(o.vertical),
      clamped(o.clamped),
      inertia(o.inertia),
      speedKeptPerSecond(o.speedKeptPerSecond),
      clipContent(o.clipContent),
      contentPath_(UiChildPath::Of(o.gameObject(), o.content ? &o.content->gameObject() : nullptr)) {}

void UiScrollView::OnCreate() {
  if (!contentPath_.valid()) return;
  GameObject* o = contentPath_.Resolve(gameObject());
  content = o ? o->GetComponent<UiRect>() : nullptr;
  // Clearing the path makes the lookup a one-time step, so content assigned later survives another
  // call.
  contentPath_ = {};
}

UiScrollView::~UiScrollView() { UiEventSystem::ForgetEverywhere(this, false); }

bool UiScrollView::ContentBox(UiBox& c, UiBox& v) const {
  auto* view = gameObject().GetComponent<UiRect>();
  if (!content || !view) return false;
  v = view->LocalRect();
  // The content sits in the view directly or in one holder rectangle between.
  UiBox parentLocal = v;
  UiAffine toView{};
  UiRect* parent = content->parentRect();
  if (parent && parent != view) {
    toView = parent->LocalToParent(v);
    parentLocal = parent->LocalRect();
  }
  UiAffine m = toView * content->LocalToParent(parentLocal);
  UiBox r = content->LocalRect();
  Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.xMax(), r.yMax()});
  // min and fabs keep the box upright and its size positive when a scale mirrors an axis.
  c = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  return true;
}

Vec2 UiScrollView::contentSize() const { return content ? content->RectSize() : Vec2{0, 0}; }

float UiScrollView::horizontalNormalizedPosition() const {
  UiBox c, v;
  if (!ContentBox(c, v)) return 0;
  // Negative when the content is wider than the view: a view 100 wide at 0 and content 300 wide at
  // -50 give range -200 and position 0.25. Equal widths leave nothing to scroll, hence the 0
  // below.
  float range = v.w - c.w;
  if (std::fabs(range) < 1e-4f) return 0;
  return (c.x - v.x) / range;
}

float UiScrollView::verticalNormalizedPosition() const {
  UiBox c, v;
  if (!ContentBox(c, v)) return 0;
  float range = v.h - c.h;
  if (std::fabs(range) < 1e-4f) return 0;
  return (c.y - v.y) / range;
}

void UiScrollView::SetHorizontalNormalizedPosition(float n) {
  UiBox c, v;
  if (!ContentBox(c, v)) return;
  // The read formula solved for c.x: with widths 100 and 300 and the view at 0, n = 0.5 wants
  // -100. n is not limited to 0..1 here.
  float want = v.x + n * (v.w - c.w);
  MoveContent({want - c.x, 0});
}

void UiScrollView::SetVerticalNormalizedPosition(float n) {
  UiBox c, v;
  if (!ContentBox(c, v)) return;
  float want = v.y + n * (v.h - c.h);
  MoveContent({0, want - c.y});
}

void UiScrollView::MoveContent(Vec2 d) {
  if (!content) return;
  // Local deltas of the view equal the content's anchored-position deltas
  // as long as the holder in between is unscaled.
  content->SetAnchoredPosition(content->anchoredPosition() + d);
}

// With a view from 0 to 100 and content 300 wide, c.x may run from -200 to 0. std::clamp needs
// ordered bounds, which the size tests guarantee. An axis that had to be corrected also loses its
// speed.
void UiScrollView::Clamp() {
  UiBox c, v;
  if (!ContentBox(c, v)) return;
  Vec2 fix{0, 0};
  // Bigger content stays over the view; smaller content stays at its start.
  if (c.w > v.w) fix.x = std::clamp(c.x, v.xMax() - c.w, v.x) - c.x;
  else fix.x = v.x - c.x;
  if (c.h > v.h) fix.y = std::clamp(c.y, v.yMax() - c.h, v.y) - c.y;
  else fix.y = v.yMax() - c.h - c.y;
  if (!horizontal) fix.x = 0;
  if (!vertical) fix.y = 0;
  if (fix.x != 0 || fix.y != 0) {
    MoveContent(fix);
    if (fix.x != 0) velocity_.x = 0;
    if (fix.y != 0) velocity_.y = 0;
  }
}

void UiScrollView::DragBegin(const UiPointerEvent& e) {
  dragging_ = true;
  dragPointer_ = e.pointerId;
  velocity_ = {0, 0};
  pendingDelta_ = {0, 0};
  onDragBegin.Invoke(e);
}

void UiScrollView::DragMove(const UiPointerEvent& e, Vec2 localDelta) {
  if (!dragging_ || e.pointerId != dragPointer_) return;
  Vec2 d{horizontal ? localDelta.x : 0, vertical ? localDelta.y : 0};
  MoveContent(d);
  pendingDelta_ += d;
  if (clamped) Clamp();
  onDragMove.Invoke(e);
}

void UiScrollView::DragEnd(const UiPointerEvent& e) {
  if (!dragging_ || e.pointerId != dragPointer_) return;
  dragging_ = false;
  dragPointer_ = -1;
  if (!inertia) velocity_ = {0, 0};
  onDragEnd.Invoke(e);
}

void UiScrollView::OnFrame() {
  float dt = engine().time().unscaledDeltaTime;
  if (dt <= 0) return;
  if (dragging_) {
    // Smoothed speed of the finger, carried on by inertia after release.
    Vec2 now = pendingDelta_ / dt;
    // At a frame time of 0.02 s the new speed counts for a fifth; from 0.1 s on it replaces the
    // old one.
    velocity_ = velocity_ + (now - velocity_) * std::min(1.0f, dt * 10.0f);
    pendingDelta_ = {0, 0};
    return;
  }
  if (!inertia || (velocity_.x == 0 && velocity_.y == 0)) return;
  // Raising to dt makes the decay independent of the frame rate: at 0.135 a speed of 1000 falls to
  // about 367 after half a second and 135 after one.
  velocity_ *= std::pow(speedKeptPerSecond, dt);
  if (std::fabs(velocity_.x) < 1 && std::fabs(velocity_.y) < 1) velocity_ = {0, 0};
  MoveContent(velocity_ * dt);
  if (clamped) Clamp();
}

void UiScrollView::OnDisabled() { UiEventSystem::ForgetEverywhere(this, true); }

}  // namespace kestrio
