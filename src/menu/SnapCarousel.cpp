#include "menu/SnapCarousel.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/ui/UiScrollView.h"

namespace kestrio::snap {

int ActiveChildren(const Transform& content) {
  int n = 0;
  for (Transform* c : content.children()) n += c->gameObject().activeInHierarchy();
  return n;
}

void HorizontalRange(UiScrollView& view, const Transform& content, float& max, float& min) {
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
  float d = std::clamp(max - contentX, 0.0f, std::max(size, 0.0f));
  // nearbyint rounds halves to even in the default rounding mode.
  int page = static_cast<int>(std::nearbyint(d / itemSize));
  return std::clamp(page, 0, std::max(pages, 0));
}

void LayHorizontalAnchors(std::vector<Vec3>& anchors, int pages, float max, float itemSize, const Vec3& at) {
  for (int i = 0; i < pages && i < static_cast<int>(anchors.size()); ++i)
    anchors[static_cast<std::size_t>(i)] = {max - itemSize * static_cast<float>(i), at.y, at.z};
}

void ResetHorizontal(UiScrollView& view, int startingPage, int pages) {
  view.SetHorizontalNormalizedPosition(pages >= 2 ? static_cast<float>(startingPage) / static_cast<float>(pages - 1)
                                                  : 0.0f);
}

}  // namespace kestrio::snap
