/*
 * Keeps a row of fixed-width thumbnails resting on whole pages. After each frame it compares the
 * viewport width and content size with the last measured ones; a difference rebuilds the page
 * anchors and returns the view to its starting page. ChangePage slides the content to an anchor,
 * and CurrentPage works the page out from where the content is now.
 */
#include "menu/ThumbnailScroll.h"

#include <algorithm>

#include "menu/SnapCarousel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"

namespace kestrio {

// The copy finds the scroll view and content on its own object.
ThumbnailScroll::ThumbnailScroll(const ThumbnailScroll& o)
    : ComponentOf<ThumbnailScroll>(o), _startingPage(o._startingPage) {}

void ThumbnailScroll::FindParts() {
  _scroll_rect = gameObject().GetComponent<UiScrollView>();
  _scrollRectTransform = gameObject().GetComponent<UiRect>();
  _listContainerRectTransform = _scroll_rect ? _scroll_rect->content : nullptr;
  _listContainerTransform = _listContainerRectTransform ? &_listContainerRectTransform->transform() : nullptr;
}

void ThumbnailScroll::OnFirstEnable() {
  // The order matters: the parts supply the viewport width, which gives the items per view, which
  // the page count needs.
  FindParts();
  UpdateListItemsSize();
  UpdateListItemPositions();
}

void ThumbnailScroll::OnAfterFrame() {
  // A wider or narrower viewport holds another number of thumbnails.
  if (_scrollRectTransform && _scrollRectTransform->width() != measuredViewport_) {
    UpdateListItemsSize();
    // The content may keep its size when the viewport changes, so the cached size is spoilt to
    // force a new measure.
    _listContainerCachedSize = {-1, -1};
  }
  UpdateListItemPositions();
}

void ThumbnailScroll::OnDestroyed() { snap_.Kill(); }

void ThumbnailScroll::UpdateListItemsSize() {
  _itemSize = kItemWidth;
  if (!_scrollRectTransform) return;
  // Remembered for the comparison in OnAfterFrame. A viewport of 1000 holds three whole items of
  // 310.
  measuredViewport_ = _scrollRectTransform->width();
  // A viewport narrower than one item still shows one.
  ItemsVisibleAtOnce = std::max(1, static_cast<int>(measuredViewport_ / kItemWidth));
}

void ThumbnailScroll::UpdateListItemPositions() {
  if (!_scroll_rect || !_listContainerRectTransform) return;
  Vec2 size = _scroll_rect->contentSize();
  if (size == _listContainerCachedSize) return;
  const snap::RowMeasure m =
      snap::MeasureRow(*_scroll_rect, *_listContainerTransform, ItemsVisibleAtOnce, _itemSize, _pageAnchorPositions);
  _itemsCount = 0;
  if (m.items > 0) {
    _pages = m.pages;
    _listContainerMaxPosition = m.max;
    _listContainerMinPosition = m.min;
    // Start minus end, so it is positive for content that moves left; PageAt uses it as the upper
    // limit of the distance.
    _listContainerSize = m.max - m.min;
    _startingPage = std::min(_startingPage, _pages);
    // A slide in progress would carry the content away from the page set next.
    snap_.Kill();
    ResetPage();
  }
  _itemsCount = m.items;
  _listContainerCachedSize = size;
}

void ThumbnailScroll::ResetPage() {
  if (_scroll_rect) snap::ResetHorizontal(*_scroll_rect, _startingPage, _pages);
}

int ThumbnailScroll::CurrentPage() const {
  if (!_listContainerTransform) return 0;
  // This reads the live position, so during a slide it reports the page being passed, not the
  // target.
  return snap::PageAt(_listContainerTransform->localPosition().x, _listContainerMaxPosition, _listContainerSize,
                      _itemSize, _pages);
}

void ThumbnailScroll::ChangePage(int page) {
  // With three visible, thumbnail 5 needs page 3, which shows 3, 4 and 5; thumbnails 0 to 2 all
  // give page 0.
  int target = std::max(0, page - ItemsVisibleAtOnce + 1);
  if (target >= _pages || !_listContainerTransform) return;
  snap_.Kill();
  snap_ = engine().tweens().MoveLocal(*_listContainerTransform, _pageAnchorPositions[static_cast<std::size_t>(target)],
                                      snap::kSnapSeconds);
}

}  // namespace kestrio
