/*
 * Looks widgets up by object name in the tree gathered by the last Refresh, and describes them in
 * window pixels. The lookups share one visibility test and one pressable test, and Describe adds a
 * hit test at the widget's centre. Refresh has to run before them, and node indices hold only
 * until the next one.
 */
#include "platform/ui/UiQuery.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/ui/UiPressable.h"
#include "platform/ui/UiText.h"

namespace kestrio {

namespace {
constexpr float kSeen = 0.01f;  // a widget this faded is not shown
}

void UiQuery::Refresh(Engine& engine) { tree_.Gather(engine); }

bool UiQuery::Shown(const UiNode& n) const {
  if (n.alpha < kSeen || n.local.w <= 0 || n.local.h <= 0) return false;
  // A pressable stays shown even when its drawable is transparent, so it can serve as a bare touch
  // area. Otherwise colour alpha 0.05 under node alpha 0.1 gives 0.005, which is below kSeen.
  if (n.drawable && n.drawable->color.a * n.alpha < kSeen && !n.pressable) return false;
  return true;
}

bool UiQuery::Pressable(int node) const {
  const UiNode& n = tree_.nodes()[static_cast<std::size_t>(node)];
  return n.pressable && n.interactable && n.pressable->interactable() && n.touchable;
}

UiWidgetInfo UiQuery::Describe(int node) const {
  UiWidgetInfo info;
  const UiNode& n = tree_.nodes()[static_cast<std::size_t>(node)];
  info.name = n.object->name();
  const Vec2 a = n.toScreen.Apply({n.local.x, n.local.y});
  const Vec2 b = n.toScreen.Apply({n.local.xMax(), n.local.yMax()});
  const float screenH = tree_.screenSize().y;
  const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const float bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
  // Screen y grows upward and window y downward: on a screen 1080 high, a top edge at 300 becomes
  // window y 780.
  info.window = {left, screenH - top, right - left, top - bottom};
  info.interactable = Pressable(node);
  if (info.interactable) {
    const Vec2 centre{(left + right) * 0.5f, (bottom + top) * 0.5f};
    const Vec2 screen = tree_.screenSize();
    const bool onScreen = centre.x >= 0 && centre.y >= 0 && centre.x <= screen.x && centre.y <= screen.y;
    const int hit = onScreen ? tree_.HitTest(centre) : -1;
    // The comparison is with the pressable the hit leads to, not with the hit node itself.
    info.onTop = hit >= 0 && tree_.PressableAt(hit) == node && (!n.hasClip || n.clip.Contains(centre));
  }
  return info;
}

int UiQuery::FindShown(std::string_view name) const {
  int found = -1;
  const auto& nodes = tree_.nodes();
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    const UiNode& n = nodes[static_cast<std::size_t>(i)];
    if (n.object->name() != name || !Shown(n)) continue;
    // The first shown match is only the fallback; the search goes on for one that a press can
    // reach.
    if (found < 0) found = i;
    if (Pressable(i) && Describe(i).onTop) return i;
  }
  return found;
}

const UiText* UiQuery::ShownText(std::string_view name) const {
  const UiText* found = nullptr;
  for (const UiNode& n : tree_.nodes()) {
    if (n.object->name() != name || !Shown(n)) continue;
    if (auto* t = n.object->GetComponent<UiText>(); t && t->enabled()) {
      if (!found) found = t;
    }
  }
  return found;
}

void UiQuery::ListInteractable(std::vector<UiWidgetInfo>& out) const {
  out.clear();
  for (int i : tree_.drawOrder()) {
    const UiNode& n = tree_.nodes()[static_cast<std::size_t>(i)];
    if (Shown(n) && Pressable(i)) out.push_back(Describe(i));
  }
}

}  // namespace kestrio
