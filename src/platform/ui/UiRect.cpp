/*
 * Turns anchors, pivot, size and the transform's local pose into rectangles and affine maps. Sizes
 * and maps are computed on demand by walking up the parents until a root canvas, or an object
 * whose parent has no UiRect, ends the recursion. LocalToParent is the single step that
 * LocalToScreen chains, and the screen and canvas boxes are built on top of it. The child paths at
 * the end record a place in an object tree as indices, so that it can be found again in a copy.
 */
#include "platform/ui/UiRect.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiDrawable.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiPressable.h"

namespace kestrio {

UiBox Intersect(const UiBox& a, const UiBox& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Boxes that do not overlap give a zero size instead of a negative one: spans 0..10 and 20..30
  // give x0 = 20, x1 = 10 and width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

UiAffine UiAffine::Inverse() const {
  float det = a * d - b * c;
  // A map flattened by a zero scale has no inverse; the all-zero result sends every point to the
  // origin.
  if (det == 0) return {0, 0, 0, 0, 0, 0};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

UiAffine UiAffine::Rotate(float degrees) {
  float r = degrees * kDeg2Rad;
  float cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

Vec2 UiRect::anchoredPosition() const {
  const Vec3& p = transform().localPosition();
  return {p.x, p.y};
}

void UiRect::SetAnchoredPosition(Vec2 p) {
  // Only x and y carry the anchored position, so the current z is kept.
  Vec3 cur = transform().localPosition();
  transform().SetLocalPosition({p.x, p.y, cur.z});
}

UiRect* UiRect::parentRect() const {
  Transform* parent = transform().parent();
  return parent ? parent->gameObject().GetComponent<UiRect>() : nullptr;
}

UiCanvas* UiRect::canvas() const {
  for (Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<UiCanvas>()) return c;
  return nullptr;
}

Vec2 UiRect::SizeInParent(const UiBox& parentLocal) const {
  // In a parent 800 wide, anchors 0.25 to 0.75 span 400, and a size of -20 leaves a width of 380.
  return (anchorMax - anchorMin) * Vec2(parentLocal.w, parentLocal.h) + size;
}

Vec2 UiRect::PivotInParent(const UiBox& parentLocal) const {
  Vec2 pmin{parentLocal.x, parentLocal.y}, psize{parentLocal.w, parentLocal.h};
  Vec2 a0 = pmin + anchorMin * psize;
  Vec2 a1 = pmin + anchorMax * psize;
  // The pivot picks a point between the two anchors. With parent x from -400 to 400, anchors 0.25
  // and 0.75 lie at -200 and 200; pivot 0.5 gives 0, and an anchored x of 10 is then added.
  return a0 + (a1 - a0) * pivot + anchoredPosition();
}

const UiRect::Parts& UiRect::parts() const {
  const auto& comps = gameObject().components();
  if (cache_.components != comps.size()) {
    Parts p;
    for (const auto& comp : comps) {
      Component* c = comp.get();
      // The first component of each kind wins. UiPressable does not derive from Component, so
      // finding it takes a dynamic_cast across the object.
      if (!p.drawable) p.drawable = dynamic_cast<UiDrawable*>(c);
      if (!p.pressable) p.pressable = dynamic_cast<UiPressable*>(c);
      if (!p.scroll) p.scroll = dynamic_cast<UiScrollView*>(c);
      if (!p.layer) p.layer = dynamic_cast<UiLayer*>(c);
      if (!p.canvas) p.canvas = dynamic_cast<UiCanvas*>(c);
    }
    cache_.parts = p;
    cache_.components = comps.size();
  }
  return cache_.parts;
}

namespace {
// Rotation about z of a quaternion, read from where it sends the x axis.
float ZDegrees(const Quat& q) {
  if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
  Vec3 x = q * Vec3(1, 0, 0);
  return std::atan2(x.y, x.x) * kRad2Deg;
}
}  // namespace

UiAffine UiRect::LocalToParent(const UiBox& parentLocal) const {
  Vec2 p = PivotInParent(parentLocal);
  const Vec3& s = transform().localScale();
  float z = ZDegrees(transform().localRotation());
  UiAffine m = UiAffine::Translate(p);
  if (std::fabs(z) > 1e-4f) m = m * UiAffine::Rotate(z);
  // The rightmost map applies first: scale, then rotation, both around the pivot at the local
  // origin, then the move to the pivot's place in the parent.
  return m * UiAffine::Scale({s.x, s.y});
}

Vec2 UiRect::RectSize() const {
  if (auto* c = gameObject().GetComponent<UiCanvas>(); c && c->isRoot()) return c->canvasSize();
  // Equal anchors span nothing, so the size is known without asking the parents.
  if (anchorMin == anchorMax) return size;
  UiRect* parent = parentRect();
  if (!parent) return size;
  return SizeInParent(parent->LocalRect());
}

UiBox UiRect::LocalRect() const {
  Vec2 s = RectSize();
  // The pivot is the local origin: width 100 with pivot 0.5 runs from -50 to 50.
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

UiAffine UiRect::LocalToScreen() const {
  if (auto* c = gameObject().GetComponent<UiCanvas>(); c && c->isRoot()) return c->RootToScreen();
  UiRect* parent = parentRect();
  // With an empty parent box the anchors add nothing and the anchored position alone places the
  // rectangle.
  if (!parent) return LocalToParent(UiBox{});
  return parent->LocalToScreen() * LocalToParent(parent->LocalRect());
}

UiBox UiRect::ScreenRect() const {
  UiBox r = LocalRect();
  UiAffine m = LocalToScreen();
  // Rotation can make any corner the extreme one, so all four are mapped.
  Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.xMax(), r.y}), m.Apply({r.x, r.yMax()}),
               m.Apply({r.xMax(), r.yMax()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

UiBox UiRect::CanvasRect() const {
  UiBox s = ScreenRect();
  UiCanvas* c = canvas();
  float k = c ? c->scaleFactor() : 1.0f;
  if (k <= 0) k = 1;
  return {s.x / k, s.y / k, s.w / k, s.h / k};
}

UiChildPath UiChildPath::Of(const GameObject& owner, const GameObject* target) {
  UiChildPath path;
  if (!target) return path;
  // Indices are collected from the target upward and reversed once the owner is met: child 2 of
  // the owner's child 0 is gathered as 2, 0 and stored as 0, 2. The owner itself gives depth 0,
  // which is valid.
  uint16_t rev[kMaxDepth];
  int n = 0;
  for (const Transform* t = &target->transform(); t; t = t->parent()) {
    if (&t->gameObject() == &owner) {
      path.depth = n;
      for (int i = 0; i < n; ++i) path.index[i] = rev[n - 1 - i];
      return path;
    }
    const Transform* parent = t->parent();
    // Running out of parents, or needing more than kMaxDepth steps, leaves depth at -1, so the
    // path is invalid.
    if (!parent || n == kMaxDepth) return path;
    const auto& kids = parent->children();
    for (std::size_t i = 0; i < kids.size(); ++i)
      if (kids[i] == t) rev[n] = static_cast<uint16_t>(i);
    ++n;
  }
  return path;
}

GameObject* UiChildPath::Resolve(const GameObject& owner) const {
  if (depth < 0) return nullptr;
  const Transform* t = &owner.transform();
  for (int i = 0; i < depth; ++i) {
    // A tree with fewer children than the recorded one yields null instead of a wrong object.
    if (index[i] >= t->childCount()) return nullptr;
    t = t->GetChild(index[i]);
  }
  return &const_cast<Transform*>(t)->gameObject();
}

UiRect& CreateUiObject(Engine& engine, std::string name, GameObject* parent) {
  GameObject& o = engine.CreateObject(std::move(name), parent);
  if (parent) {
    o.transform().SetParent(&parent->transform(), false);
    o.transform().SetLocalPosition({0, 0, 0});
    o.transform().SetLocalRotation(QuatIdentity());
    o.transform().SetLocalScale({1, 1, 1});
  }
  return EnsureUiRect(o);
}

UiRect& EnsureUiRect(GameObject& object) {
  if (auto* r = object.GetComponent<UiRect>()) return *r;
  return object.AddComponent<UiRect>();
}

}  // namespace kestrio
