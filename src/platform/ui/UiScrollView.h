#pragma once
// A scrolling window onto a larger content rectangle (a child of this
// object). Dragging moves the content along the enabled axes, kept inside
// its range; drag listeners hear begin, every move and end with the pointer.
// With inertia the content glides on after a flick and slows down.
// Normalized positions: horizontal 0 shows the content's left end, 1 its
// right end; vertical 0 its bottom, 1 its top.
#include "platform/GameObject.h"
#include "platform/ui/UiSelectable.h"
#include "platform/ui/UiTypes.h"

namespace kestrio {

class UiRect;

class UiScrollView : public ComponentOf<UiScrollView> {
 public:
  UiRect* content = nullptr;  // not remapped by copies: set it again on the copy
  bool horizontal = true;
  bool vertical = false;
  bool clamped = true;        // the content never leaves its range
  bool inertia = false;
  float decelerationRate = 0.135f;  // share of the speed left after one second
  bool clipContent = true;    // draw and touch the content only inside the view

  UiListeners<void(const UiPointerEvent&), 4> onBeginDrag;
  UiListeners<void(const UiPointerEvent&), 4> onDrag;
  UiListeners<void(const UiPointerEvent&), 4> onEndDrag;

  UiScrollView() = default;
  UiScrollView(const UiScrollView& o);
  ~UiScrollView() override;

  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float n);
  void SetVerticalNormalizedPosition(float n);
  Vec2 velocity() const { return velocity_; }  // canvas units per second
  void StopMovement() { velocity_ = {0, 0}; }
  bool dragging() const { return dragging_; }

  // Event system side (deltas already in the view's local units).
  void BeginDrag(const UiPointerEvent& e);
  void Drag(const UiPointerEvent& e, Vec2 localDelta);
  void EndDrag(const UiPointerEvent& e);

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
};

}  // namespace kestrio
