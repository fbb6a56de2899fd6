#pragma once
// What the three snap carousels share: counting the items, reading the
// content's scroll range through the view's normalized positions, and the
// page a content position rests nearest to.
#include <vector>

#include "platform/Math.h"

namespace kestrio {

class Transform;
class UiScrollView;

namespace snap {

constexpr float kSnapSeconds = 0.4f;

// Direct children active in the hierarchy.
int ActiveChildren(const Transform& content);

// Content local x at horizontal normalized position 0 (`max`) and 1 (`min`);
// leaves the view at 1. The vertical pair likewise.
void HorizontalRange(UiScrollView& view, const Transform& content, float& max, float& min);
void VerticalRange(UiScrollView& view, const Transform& content, float& max, float& min);

// The page of a content at local x: its distance from the start over the
// item size, rounded half to even, within [0, pages] (the last bound is the
// page count itself: a list dragged past its last anchor can report it).
int PageAt(float contentX, float max, float size, float itemSize, int pages);

// A horizontal row measured: its active items and, when there are any, its
// pages for `visible` items per view, its scroll range (content x at the
// start, `max`, and at the far end, `min`) and one anchor per page, an item
// apart. Leaves the view at the far end.
struct RowMeasure {
  int items = 0;
  int pages = 0;
  float max = 0, min = 0;
};
RowMeasure MeasureRow(UiScrollView& view, const Transform& content, int visible, float itemSize,
                      std::vector<Vec3>& anchors);

// Puts the view at the starting page, without a tween.
void ResetHorizontal(UiScrollView& view, int startingPage, int pages);

}  // namespace snap
}  // namespace kestrio
