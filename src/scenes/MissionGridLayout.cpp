#include "scenes/MissionGridLayout.h"

#include <algorithm>
#include <cmath>

#include "menu/MissionScroll.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"

namespace kestrio {

void MissionGridLayout::Arrange() {
  UiScrollView* scroll = gameObject().GetComponent<UiScrollView>();
  UiRect* view = gameObject().GetComponent<UiRect>();
  if (!scroll || !view || !scroll->content || columns <= 0) return;
  UiRect& content = *scroll->content;
  const Vec2 v = view->RectSize();
  arrangedFor_ = v;
  int n = 0;
  for (Transform* child : content.transform().children())
    if (child->gameObject().activeSelf() && child->gameObject().GetComponent<UiRect>()) ++n;
  const int rows = (n + columns - 1) / columns;
  const float w = v.x, h = std::max(v.y, rows * itemHeight + 2 * padding);
  // As wide as the view (no sideways range); from the view's top down.
  content.SetAnchors({0, 1}, {0, 1});
  content.pivot = {0, 1};
  content.size = {w, h};
  content.SetAnchoredPosition({0, 0});
  const float range = h - v.y;  // content y runs from 0 (top shown) to range (bottom shown)
  const float cell = w / static_cast<float>(columns);
  int i = 0;
  for (Transform* child : content.transform().children()) {
    UiRect* r = child->gameObject().GetComponent<UiRect>();
    if (!r || !child->gameObject().activeSelf()) continue;
    const int col = i % columns, row = i / columns;
    ++i;
    const float cx = cell * (static_cast<float>(col) + 0.5f);
    const float cyFromTop = padding + itemHeight * (static_cast<float>(row) + 0.5f);
    // Where the content rests for this thumbnail: its row mid-view, within the range.
    const float rest = std::clamp(cyFromTop - v.y * 0.5f, 0.0f, range);
    // The carousel's resting y is -(local y) - range / 2; the anchor keeps the thumbnail in its cell.
    const float localY = -rest - range * 0.5f;
    const float anchorY = (h - cyFromTop - localY) / h;
    r->pivot = {0.5f, 0.5f};
    r->SetAnchors({cx / w, anchorY}, {cx / w, anchorY});
    r->SetAnchoredPosition({0, localY});
  }
}

void MissionGridLayout::OnFrame() {
  const UiRect* view = gameObject().GetComponent<UiRect>();
  if (!view || arrangedFor_.x < 0) return;
  const Vec2 v = view->RectSize();
  if (std::fabs(v.x - arrangedFor_.x) < 0.5f && std::fabs(v.y - arrangedFor_.y) < 0.5f) return;
  Arrange();
  if (MissionScroll* scroll = gameObject().GetComponent<MissionScroll>()) scroll->UpdateListItemPositions();
}

}  // namespace kestrio
