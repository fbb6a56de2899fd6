#pragma once
// A scrolling window onto a larger content rectangle (a child of this
// object). Dragging moves the content along the enabled axes, kept inside
// its range; drag listeners hear begin, every move and end with the pointer.
// With inertia the content glides on after a flick and slows down.
// Normalized positions: horizontal 0 shows the content's left end, 1 its
// right end; vertical 0 its bottom, 1 its top.
#include "platform/GameObject.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiPressable.h"
#include "platform/ui/UiTypes.h"

namespace kestrio {

class UiRect;

class UiScrollView : public ComponentOf<UiScrollView> {
 public:
  UiRect* content = nullptr;  // beneath this object: copies point at their own
  bool horizontal = true;
  bool vertical = false;
  bool clamped = true;        // the content never leaves its range
  bool inertia = false;
  float speedKeptPerSecond = 0.135f;  // share of the speed left after one second
  bool clipContent = true;    // draw and touch the content only inside the view

  UiListeners<void(const UiPointerEvent&), 4> onDragBegin;
  UiListeners<void(const UiPointerEvent&), 4> onDragMove;
  UiListeners<void(const UiPointerEvent&), 4> onDragEnd;

  UiScrollView() = default;
  UiScrollView(const UiScrollView& o);
  ~UiScrollView() override;

  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float n);
  void SetVerticalNormalizedPosition(float n);
  // The content's own width and height (zero without content): lists that
  // re-measure when their items change watch it.
  Vec2 contentSize() const;
  Vec2 velocity() const { return velocity_; }  // canvas units per second
  bool dragging() const { return dragging_; }

  // Event system side (deltas already in the view's local units).
  void DragBegin(const UiPointerEvent& e);
  void DragMove(const UiPointerEvent& e, Vec2 localDelta);
  void DragEnd(const UiPointerEvent& e);

  void OnCreate() override;
  void OnFrame() override;
  void OnDisabled() override;

 private:
  // Content's lower-left corner and size in the view's local units.
  bool ContentBox(UiBox& contentBox, UiBox& viewBox) const;
  void MoveContent(Vec2 localDelta);
  void Clamp();
  bool dragging_ = false;
  int dragPointer_ = -1;
  Vec2 velocity_{0, 0};
  Vec2 pendingDelta_{0, 0};  // moved since the last frame, for the flick speed
  UiChildPath contentPath_;
};

}  // namespace kestrio
