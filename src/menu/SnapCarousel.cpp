/*
 * Does the arithmetic of snapping carousels: it finds the content's scroll limits by moving the
 * view to both ends, lays page anchors between them and turns a position back into a page. It
 * keeps no state, so callers store the results and put the view back after measuring.
 */
#include "menu/SnapCarousel.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/ui/UiScrollView.h"

namespace kestrio::snap {

namespace {
// One resting place per page along x, an item apart from `max`, at the
// content's current y and z.
void LayHorizontalAnchors(std::vector<Vec3>& anchors, int pages, float max, float itemSize, const Vec3& at) {
  // With `max` 0 and items of 310, the anchors are at 0, -310 and -620.
  for (int i = 0; i < pages && i < static_cast<int>(anchors.size()); ++i)
    anchors[static_cast<std::size_t>(i)] = {max - itemSize * static_cast<float>(i), at.y, at.z};
}
}  // namespace

int ActiveChildren(const Transform& content) {
  int n = 0;
  for (Transform* c : content.children()) n += c->gameObject().activeInHierarchy();
  return n;
}

void HorizontalRange(UiScrollView& view, const Transform& content, float& max, float& min) {
  // The content's position is read straight after each move, so the two reads must stay behind
  // their own moves.
  view.SetHorizontalNormalizedPosition(0);
  max = content.localPosition().x;
  view.SetHorizontalNormalizedPosition(1);
  min = content.localPosition().x;
}

void VerticalRange(UiScrollView& view, const Transform& content, float& max, float& min) {
  view.SetVerticalNormalizedPosition(0);
  max = content.localPosition().y;
  view.SetVerticalNormalizedPosition(1);
  min = content.localPosition().y;
}

int PageAt(float contentX, float max, float size, float itemSize, int pages) {
  if (itemSize <= 0) return 0;
  // With `max` 0 and items of 310, content at -470 is 1.52 items along and gives page 2; at
  // exactly 2.5 items the page is also 2.
  float d = std::clamp(max - contentX, 0.0f, std::max(size, 0.0f));
  // nearbyint rounds halves to even in the default rounding mode.
  int page = static_cast<int>(std::nearbyint(d / itemSize));
  return std::clamp(page, 0, std::max(pages, 0));
}


RowMeasure MeasureRow(UiScrollView& view, const Transform& content, int visible, float itemSize,
                      std::vector<Vec3>& anchors) {
  RowMeasure m;
  m.items = ActiveChildren(content);
  anchors.resize(static_cast<std::size_t>(m.items));
  if (m.items == 0) return m;
  // Ten items with three visible make 8 pages, the last showing items 7 to 9; fewer items than fit
  // still make one.
  m.pages = std::max(m.items - visible + 1, 1);
  HorizontalRange(view, content, m.max, m.min);
  LayHorizontalAnchors(anchors, m.pages, m.max, itemSize, content.localPosition());
  return m;
}

void ResetHorizontal(UiScrollView& view, int startingPage, int pages) {
  // A single page has nowhere to scroll, and pages - 1 would divide by zero.
  view.SetHorizontalNormalizedPosition(pages >= 2 ? static_cast<float>(startingPage) / static_cast<float>(pages - 1)
                                                  : 0.0f);
}

}  // namespace kestrio::snap
