/*
 * Follows up to ten pointers, each in its own slot from down to up, and turns their events into
 * presses, releases and scroll drags. A down hit-tests the tree and remembers the pressable and
 * scroll view it found; moves go to those without testing again, and an up tests once more to tell
 * the pressable whether it ended inside. Slots hold raw pointers, so a widget that goes away must
 * be dropped through ForgetEverywhere, which walks a process-wide list of systems.
 */
#include "platform/ui/UiEventSystem.h"

#include <algorithm>
#include <vector>

#include "platform/Engine.h"
#include "platform/ui/UiScrollView.h"

namespace kestrio {

namespace {
std::vector<UiEventSystem*>& Systems() {
  static std::vector<UiEventSystem*> all;
  return all;
}
}  // namespace

UiEventSystem::UiEventSystem(Engine& engine) : engine_(&engine) { Systems().push_back(this); }

UiEventSystem::~UiEventSystem() {
  auto& s = Systems();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

UiEventSystem::Pointer* UiEventSystem::Find(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

Vec2 UiEventSystem::ToScreen(float x, float y) const {
  return {x, static_cast<float>(engine_->device().screenHeight) - y};
}

UiPointerEvent UiEventSystem::Event(const Pointer& p, Vec2 delta) const {
  UiPointerEvent e;
  e.pointerId = p.id;
  e.position = p.position;
  e.downPosition = p.downPosition;
  e.delta = delta;
  return e;
}

int UiEventSystem::pointersDown() const {
  int n = 0;
  for (auto& p : pointers_) n += p.id >= 0;
  return n;
}

void UiEventSystem::PointerDown(int id, float x, float y) {
  if (Pointer* old = Find(id)) Cancel(*old);  // its up was lost: no click, just let go
  // An id of -1 marks a free slot, so real pointer ids must not be negative.
  Pointer* p = Find(-1);
  if (!p) return;  // more fingers than we follow
  *p = Pointer{};
  p->id = id;
  p->position = p->downPosition = {x, y};
  tree_.Gather(*engine_);
  int hit = tree_.HitTest(ToScreen(x, y));
  if (hit < 0) return;
  int s = tree_.PressableAt(hit);
  // When the pressable found is not interactable, no other one is tried, but the scroll view below
  // can still take the drag.
  if (s >= 0 && tree_.nodes()[s].interactable && tree_.nodes()[s].pressable->interactable()) {
    p->pressed = tree_.nodes()[s].pressable;
  }
  int v = tree_.ScrollAt(hit);
  if (v >= 0) {
    p->dragTarget = tree_.nodes()[v].scroll;
    p->dragToLocal = tree_.nodes()[v].toScreen.Inverse();
  }
  if (p->pressed) {
    // Set before the handler runs, so a handler that disables the widget also clears this through
    // ForgetEverywhere.
    lastPressed_ = p->pressed;
    p->pressed->PointerDown(Event(*p, {0, 0}));
  }
}

void UiEventSystem::PointerMove(int id, float x, float y) {
  Pointer* p = Find(id);
  if (!p) return;
  Vec2 delta = Vec2{x, y} - p->position;
  p->position = {x, y};
  if (!p->dragTarget) return;
  if (!p->dragging) {
    Vec2 moved = p->position - p->downPosition;
    // Squares save a root: a move of (6, 8) gives 100, which is not below 10 * 10, so the drag
    // starts.
    if (moved.x * moved.x + moved.y * moved.y < dragThresholdPixels * dragThresholdPixels) return;
    p->dragging = true;
    if (UiPressable* s = p->pressed) {
      // Cleared before the call, so a listener that disables the widget does not make
      // ForgetEverywhere cancel it a second time.
      p->pressed = nullptr;
      s->PointerCancel(Event(*p, delta));
    }
    // The whole way from the press counts as the first drag step.
    delta = moved;
    UiScrollView* view = p->dragTarget;
    view->DragBegin(Event(*p, {0, 0}));
    if (p->dragTarget != view) return;  // a listener disabled it
  }
  // Window y grows downwards; the widgets' y grows upwards.
  const UiAffine& m = p->dragToLocal;
  Vec2 screenDelta{delta.x, -delta.y};
  // Only the matrix's linear part applies, since a delta has no position. At canvas scale 2,
  // moving 10 pixels down the window gives -10 on screen and -5 locally.
  Vec2 local{m.a * screenDelta.x + m.c * screenDelta.y, m.b * screenDelta.x + m.d * screenDelta.y};
  p->dragTarget->DragMove(Event(*p, delta), local);
}

void UiEventSystem::PointerUp(int id, float x, float y) {
  Pointer* p = Find(id);
  if (!p) return;
  Vec2 delta = Vec2{x, y} - p->position;
  // The last stretch may itself cross the drag threshold, which turns a would-be click into a
  // drag. Its handlers may also free the slot, hence the second Find.
  if (delta.x != 0 || delta.y != 0) PointerMove(id, x, y);
  p = Find(id);
  if (!p) return;
  Pointer done = *p;
  *p = Pointer{};  // free the slot first: handlers may press again
  // Starting a drag clears pressed, so at most one of these two branches runs.
  if (done.dragging && done.dragTarget) done.dragTarget->DragEnd(Event(done, {0, 0}));
  if (done.pressed) {
    tree_.Gather(*engine_);
    int hit = tree_.HitTest(ToScreen(x, y));
    int s = hit >= 0 ? tree_.PressableAt(hit) : -1;
    bool inside = s >= 0 && tree_.nodes()[s].pressable == done.pressed && tree_.nodes()[s].interactable;
    done.pressed->PointerUp(Event(done, {0, 0}), inside);
  }
}

void UiEventSystem::Cancel(Pointer& p) {
  Pointer done = p;
  p = Pointer{};
  if (done.dragging && done.dragTarget) done.dragTarget->DragEnd(Event(done, {0, 0}));
  if (done.pressed) done.pressed->PointerCancel(Event(done, {0, 0}));
}

void UiEventSystem::CancelAll() {
  for (auto& p : pointers_)
    if (p.id >= 0) Cancel(p);
}

bool UiEventSystem::IsOverWidget(float x, float y) {
  tree_.Gather(*engine_);
  return tree_.HitTest(ToScreen(x, y)) >= 0;
}

void UiEventSystem::ForgetEverywhere(UiPressable* widget, bool notify) {
  for (UiEventSystem* sys : Systems()) {
    if (sys->lastPressed_ == widget) sys->lastPressed_ = nullptr;
    if (sys->focus == widget) sys->focus = nullptr;
    for (auto& p : sys->pointers_)
      if (p.id >= 0 && p.pressed == widget) {
        // The slot keeps its id, so the finger still counts as down until its up arrives, which
        // then clicks nothing.
        p.pressed = nullptr;
        if (notify) widget->PointerCancel(sys->Event(p, {0, 0}));
      }
  }
}

void UiEventSystem::ForgetEverywhere(UiScrollView* view, bool notify) {
  for (UiEventSystem* sys : Systems())
    for (auto& p : sys->pointers_)
      if (p.id >= 0 && p.dragTarget == view) {
        // A view that never got DragBegin gets no DragEnd either.
        bool wasDragging = p.dragging;
        p.dragTarget = nullptr;
        p.dragging = false;
        if (notify && wasDragging) view->DragEnd(sys->Event(p, {0, 0}));
      }
}

}  // namespace kestrio
