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

// One resting place per page along x, a page's width apart from `max`, at
// the content's current y and z.
void LayHorizontalAnchors(std::vector<Vec3>& anchors, int pages, float max, float itemSize, const Vec3& at);

// Puts the view at the starting page, without a tween.
void ResetHorizontal(UiScrollView& view, int startingPage, int pages);

}  // namespace snap
}  // namespace kestrio
