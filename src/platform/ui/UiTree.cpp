/*
 * Flattens the active widget trees into nodes_, parents before children, then answers draw-order
 * and touch queries from that list. Gather refills it depth first through Visit, where each node
 * takes its placement, opacity and touch flags from its parent's entry, and then sorts indices
 * into order_. HitTest walks that order backwards; PressableAt and ScrollAt climb parent indices
 * from a node it found. Node indices hold only until the next Gather.
 */
#include "platform/ui/UiTree.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/Engine.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiDrawable.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiPressable.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"

namespace kestrio {

// The point is mapped back to local units, so a rotated widget is tested against its true
// rectangle. The clip is a screen-aligned box and is tested in pixels.
bool UiNode::Contains(Vec2 screen) const {
  if (hasClip && !clip.Contains(screen)) return false;
  Vec2 p = toScreen.Inverse().Apply(screen);
  return local.Contains(p);
}

void UiTree::Gather(Engine& engine) {
  nodes_.clear();
  order_.clear();
  const DeviceState& d = engine.device();
  screen_ = {static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)};
  int canvasIndex = 0;
  for (UiCanvas* c : UiCanvas::Live()) {
    if (&c->engine() != &engine || !c->isActiveAndEnabled() || !c->isRoot()) continue;
    Visit(c->gameObject(), -1, canvasIndex++, c->sortOrder, false, UiBox{});
  }
  for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) order_.push_back(i);
  // Indices are sorted, not nodes, so the parent links into nodes_ stay valid. The tree index is
  // unique, which settles every tie.
  std::sort(order_.begin(), order_.end(), [this](int a, int b) {
    const UiNode& x = nodes_[a];
    const UiNode& y = nodes_[b];
    if (x.sortOrder != y.sortOrder) return x.sortOrder < y.sortOrder;
    if (x.canvasIndex != y.canvasIndex) return x.canvasIndex < y.canvasIndex;
    return x.treeIndex < y.treeIndex;
  });
}

void UiTree::Visit(GameObject& object, int parent, int canvasIndex, int sortOrder, bool hasClip, UiBox clip) {
  if (!object.activeSelf()) return;
  UiRect* rect = nullptr;
  for (const auto& c : object.components())
    if (typeid(*c) == typeid(UiRect)) { rect = static_cast<UiRect*>(c.get()); break; }
  if (!rect) return;  // a plain object ends the widget tree

  UiNode n;
  n.object = &object;
  n.rect = rect;
  n.parent = parent;
  n.canvasIndex = canvasIndex;
  n.treeIndex = static_cast<int>(nodes_.size());
  const UiRect::Parts& parts = rect->parts();
  if (parent < 0) {
    n.local = rect->LocalRect();
    n.toScreen = parts.canvas->RootToScreen();
  } else {
    // This reference holds only until the push_back below, which may move the nodes; that is why n
    // is built as a separate value.
    const UiNode& p = nodes_[parent];
    // From the parent's rectangle directly: no walk up the chain per node.
    Vec2 size = rect->SizeInParent(p.local);
    // The pivot becomes the local origin: pivot (0.5, 0) and size 200 x 100 give {-100, 0, 200,
    // 100}.
    n.local = {-rect->pivot.x * size.x, -rect->pivot.y * size.y, size.x, size.y};
    n.toScreen = p.toScreen * rect->LocalToParent(p.local);
    n.alpha = p.alpha;
    n.interactable = p.interactable;
    n.touchable = p.touchable;
  }
  n.hasClip = hasClip;
  n.clip = clip;
  n.sortOrder = sortOrder;
  // Length of the local y axis in pixels, so rotation does not change it: c = -1.2, d = 1.6 gives
  // 2.
  n.pixelScale = std::sqrt(n.toScreen.c * n.toScreen.c + n.toScreen.d * n.toScreen.d);

  auto on = [](auto* c) { return c && c->component().enabled() ? c : nullptr; };
  n.drawable = on(parts.drawable);
  n.pressable = on(parts.pressable);
  n.scroll = parts.scroll && parts.scroll->enabled() ? parts.scroll : nullptr;
  n.layer = parts.layer && parts.layer->enabled() ? parts.layer : nullptr;
  if (UiLayer* l = n.layer) {
    n.alpha *= l->alpha;
    n.interactable = n.interactable && l->interactable;
    // Children copy this flag and nothing sets it back to true, so one refusing layer shuts off
    // its whole subtree.
    if (!l->receivesTouches) n.touchable = false;
    if (l->transparentIgnoresTouches && n.alpha <= 0) n.touchable = false;
    if (l->ownSortOrder) n.sortOrder = l->sortOrder;
  }
  if (n.pressable) n.pressable->ApplyLook(n.drawable, n.interactable);

  int self = static_cast<int>(nodes_.size());
  nodes_.push_back(n);

  bool childHasClip = hasClip;
  UiBox childClip = clip;
  if (n.scroll && n.scroll->clipContent) {
    // Everything beneath a clipping scroll view stays inside its box.
    Vec2 a = n.toScreen.Apply({n.local.x, n.local.y});
    Vec2 b = n.toScreen.Apply({n.local.xMax(), n.local.yMax()});
    // A mirrored scale swaps the corners; min and fabs keep the box's size positive.
    UiBox box{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    childClip = hasClip ? Intersect(clip, box) : box;
    childHasClip = true;
  }
  int childSort = n.sortOrder;
  for (Transform* child : object.transform().children())
    Visit(child->gameObject(), self, canvasIndex, childSort, childHasClip, childClip);
}


// The first match from the end is the one drawn last. Nodes that are no target are passed over, so
// a touch reaches what lies beneath them.
int UiTree::HitTest(Vec2 screen) const {
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const UiNode& n = nodes_[*it];
    if (!n.touchable) continue;
    bool target = (n.drawable && n.drawable->touchTarget) || n.pressable || n.scroll ||
                  (n.layer && n.layer->blocksTouches);
    if (target && n.Contains(screen)) return *it;
  }
  return -1;
}

// A touch on a button's label finds the button this way. A node of -1, HitTest's miss, skips the
// loop and gives -1.
int UiTree::PressableAt(int node) const {
  for (int i = node; i >= 0; i = nodes_[i].parent)
    if (nodes_[i].pressable) return i;
  return -1;
}

int UiTree::ScrollAt(int node) const {
  for (int i = node; i >= 0; i = nodes_[i].parent)
    if (nodes_[i].scroll) return i;
  return -1;
}

}  // namespace kestrio
