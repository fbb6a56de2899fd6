#pragma once
// The garage's row of bike thumbnails: rests on whole pages of 310-unit
// items, as many per viewport as fit, and is scrolled by the garage to the
// selected bike. It re-measures whenever its content changes size (bikes
// shown or hidden) or its viewport changes width (a resized window), and
// then jumps back to its start.
#include <vector>

#include "platform/Engine.h"
#include "platform/Tween.h"

namespace kestrio {

class UiRect;
class UiScrollView;

class ThumbnailScroll : public ComponentOf<ThumbnailScroll> {
 public:
  static constexpr float kItemWidth = 310;

  UiScrollView* _scroll_rect = nullptr;
  UiRect* _scrollRectTransform = nullptr;  // the viewport
  Transform* _listContainerTransform = nullptr;
  int _pages = 0;
  int _startingPage = 0;
  std::vector<Vec3> _pageAnchorPositions;
  float _listContainerMinPosition = 0, _listContainerMaxPosition = 0, _listContainerSize = 0;
  UiRect* _listContainerRectTransform = nullptr;
  Vec2 _listContainerCachedSize{-1, -1};  // never a real size: the first measure always runs
  float _itemSize = kItemWidth;
  int _itemsCount = 0;

  ThumbnailScroll() = default;
  ThumbnailScroll(const ThumbnailScroll& o);

  int itemsVisibleAtOnce() const { return ItemsVisibleAtOnce; }

  void UpdateListItemsSize();
  void UpdateListItemPositions();
  void ResetPage();
  int CurrentPage() const;
  // Scrolls the least that brings thumbnail `page` into view at the right end.
  void ChangePage(int page);

  void OnFirstEnable() override;
  void OnAfterFrame() override;
  void OnDestroyed() override;

 private:
  void FindParts();
  int ItemsVisibleAtOnce = 1;
  float measuredViewport_ = -1;
  Tween snap_;
};

}  // namespace kestrio
