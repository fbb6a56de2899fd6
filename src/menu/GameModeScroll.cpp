/*
 * Drives a horizontal carousel whose page decides between Career and Endless. OnCreate hooks the
 * scroll view's drag events, and OnFirstEnable measures the pages and picks the opening one. A
 * finished drag or a ChangePage call then does two things side by side: SnapTo slides the content,
 * and PageChanged switches the mode at once, without waiting for the slide. Page numbers and
 * anchor positions come from UpdateListItemPositions, so until it has measured the row _pages is 0
 * and page requests are ignored. The swipe hint moves the same content but bypasses PageChanged.
 */
#include "menu/GameModeScroll.h"

#include <algorithm>

#include "data/BaseManager.h"
#include "data/MissionManager.h"
#include "data/UserExperienceManager.h"
#include "menu/MenuManager.h"
#include "menu/SnapCarousel.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTween.h"

namespace kestrio {

namespace {
constexpr float kDotSeconds = 0.2f;
constexpr float kHintMoveSeconds = 0.2f;
constexpr float kHintDelaySeconds = 0.4f;
constexpr int kHintLoops = 4;
}  // namespace

// The scroll view and content are found again on the copy's own object; the
// scene's caption and dots are kept, and the listeners are the copy's own.
GameModeScroll::GameModeScroll(const GameModeScroll& o)
    : ComponentOf<GameModeScroll>(o),
      _startingPage(o._startingPage),
      ItemsVisibleAtOnce(o.ItemsVisibleAtOnce),
      _mode(o._mode),
      _bullet1(o._bullet1),
      _bullet2(o._bullet2),
      _normal(o._normal),
      _selected(o._selected),
      game(o.game),
      menu(o.menu) {}

// Leaves the pointers null when the object has no scroll view; the methods that use them check for
// that.
void GameModeScroll::FindParts() {
  _scroll_rect = gameObject().GetComponent<UiScrollView>();
  _scrollRectTransform = gameObject().GetComponent<UiRect>();
  _listContainerRectTransform = _scroll_rect ? _scroll_rect->content : nullptr;
  _listContainerTransform = _listContainerRectTransform ? &_listContainerRectTransform->transform() : nullptr;
}

void GameModeScroll::OnCreate() {
  FindParts();
  if (!_scroll_rect) return;
  dragBegin_ = _scroll_rect->onDragBegin.Add([this](const UiPointerEvent& e) { OnBeginDrag(e); });
  dragMove_ = _scroll_rect->onDragMove.Add([this](const UiPointerEvent& e) { OnDrag(e); });
  dragEnd_ = _scroll_rect->onDragEnd.Add([this](const UiPointerEvent& e) { OnEndDrag(e); });
}

// The tweens move the content and the listeners capture this, so both have to go before the object
// does.
void GameModeScroll::OnDestroyed() {
  snap_.Kill();
  sequence.Kill();
  if (!_scroll_rect) return;
  _scroll_rect->onDragBegin.Remove(dragBegin_);
  _scroll_rect->onDragMove.Remove(dragMove_);
  _scroll_rect->onDragEnd.Remove(dragEnd_);
}

void GameModeScroll::OnFirstEnable() {
  FindParts();
  _normal = {0.1f, 0.1f, 0.1f, 1};
  _selected = {0.8f, 0.8f, 0.8f, 1};
  sequence = engine().tweens().Sequence();
  // The item size comes first because measuring the row uses it.
  UpdateListItemsSize();
  UpdateListItemPositions();
  PageChanged(CurrentPage());

  MissionManager* missions = game.missions;
  if (missions && missions->collection.wasEndless) {
    ChangePage(1);  // the career is finished: open on Endless
    return;
  }
  UserExperienceManager* ux = game.ux;
  BaseManager* base = game.base;
  // The hint is for a player at level 5 or above with upgd set and end still unset; it is skipped
  // when the menu has just opened on Endless.
  if (ux && base && !ux->ux.end && ux->ux.upgd && base->stats.level >= 5) PlayHint();
}

void GameModeScroll::UpdateListItemsSize() {
  if (!_scrollRectTransform) return;
  // The floor of 1 prevents a division by zero. A 600 unit viewport showing 2 items gives an item
  // size of 300.
  _itemSize = _scrollRectTransform->width() / static_cast<float>(std::max(ItemsVisibleAtOnce, 1));
}

void GameModeScroll::UpdateListItemPositions() {
  if (!_scroll_rect || !_listContainerRectTransform) return;
  Vec2 size = _scroll_rect->contentSize();
  // Measuring again is needed only when the content's size has changed; otherwise the page
  // positions still hold.
  if (size == _listContainerCachedSize) return;
  const snap::RowMeasure m =
      snap::MeasureRow(*_scroll_rect, *_listContainerTransform, ItemsVisibleAtOnce, _itemSize, _pageAnchorPositions);
  _itemsCount = 0;
  if (m.items > 0) {
    _pages = m.pages;
    _listContainerMaxPosition = m.max;
    _listContainerMinPosition = m.min;
    _listContainerSize = m.max - m.min;
    _startingPage = std::min(_startingPage, _pages);
    // The content is moved to _startingPage first, because CurrentPage reads the page back from
    // the content's position and PageChanged then overwrites _startingPage.
    ResetPage();
    PageChanged(CurrentPage());
  }
  _itemsCount = m.items;
  _listContainerCachedSize = size;
}

void GameModeScroll::ResetPage() {
  if (_scroll_rect) snap::ResetHorizontal(*_scroll_rect, _startingPage, _pages);
}

int GameModeScroll::CurrentPage() const {
  if (!_listContainerTransform) return 0;
  return snap::PageAt(_listContainerTransform->localPosition().x, _listContainerMaxPosition, _listContainerSize,
                      _itemSize, _pages);
}

void GameModeScroll::ChangePage(int page) {
  if (page < 0 || page >= _pages) return;
  SnapTo(page);
  PageChanged(page);
}

void GameModeScroll::SnapTo(int page) {
  if (!_listContainerTransform || page < 0 || page >= _pages) return;
  // A slide still under way is stopped first, or two tweens would pull the content to different
  // places.
  snap_.Kill();
  snap_ = engine().tweens().MoveLocal(*_listContainerTransform, _pageAnchorPositions[static_cast<std::size_t>(page)],
                                      snap::kSnapSeconds);
}

// Applies a page to everything that depends on it: caption, mode flag, dots, menu and listeners.
// It does not check whether the page differs from the last one, so listeners are also told when a
// drag or a new measure settles on the same page. Keeping the page in _startingPage lets a later
// measure return to it.
void GameModeScroll::PageChanged(int page) {
  _startingPage = page;
  MissionManager* missions = game.missions;
  if (page != 0) {
    if (_mode) _mode->SetText("Endless");
    if (missions) missions->_isEndless = true;
    // _active limits HomePanel to the step from career into Endless; going back to page 0 arms it
    // again.
    if (!_active) {
      if (menu) menu->HomePanel();
      _active = true;
    }
    if (_bullet1) UiTween::Color(*_bullet1, _normal, kDotSeconds).SetEase(Ease::Linear);
    if (_bullet2) UiTween::Color(*_bullet2, _selected, kDotSeconds).SetEase(Ease::Linear);
  } else {
    if (_mode) _mode->SetText("Career");
    if (missions) missions->_isEndless = false;
    _active = false;
    if (_bullet1) UiTween::Color(*_bullet1, _selected, kDotSeconds).SetEase(Ease::Linear);
    if (_bullet2) UiTween::Color(*_bullet2, _normal, kDotSeconds).SetEase(Ease::Linear);
    if (menu && missions) menu->missions.SetMission(missions->curMission);
  }
  if (!onPageChange.empty()) onPageChange.Invoke(page);
}

// One round is two waits of 0.4 s and two slides of 0.2 s, 1.2 s together, out to page 1 and back
// to page 0. With fewer than two pages there is no second anchor to slide to, so nothing plays.
void GameModeScroll::PlayHint() {
  if (_pages < 2 || !_listContainerTransform) return;
  TweenEngine& tw = engine().tweens();
  sequence.Kill();
  sequence = tw.Sequence();
  sequence.Append(tw.MoveLocal(*_listContainerTransform, _pageAnchorPositions[1], kHintMoveSeconds)
                      .SetDelay(kHintDelaySeconds)
                      .SetEase(Ease::Linear));
  sequence.Append(tw.MoveLocal(*_listContainerTransform, _pageAnchorPositions[0], kHintMoveSeconds)
                      .SetDelay(kHintDelaySeconds)
                      .SetEase(Ease::Linear));
  sequence.SetLoops(kHintLoops);
}

void GameModeScroll::OnBeginDrag(const UiPointerEvent& e) {
  _positionOnDragStart = {e.position.x, e.position.y, 0};
  _pageOnDragStart = CurrentPage();
  snap_.Kill();  // the finger has the content now
}

void GameModeScroll::OnDrag(const UiPointerEvent& e) {
  // Only the first move of a drag gets past this. The hint may have been showing Endless when the
  // finger came down, so once it is ended the start point and page are taken again; otherwise the
  // drag would count from the wrong page.
  if (!_startDrag) return;
  sequence.Kill(true);  // the hint ends at the career page
  OnBeginDrag(e);
  _startDrag = false;
}

void GameModeScroll::OnEndDrag(const UiPointerEvent& e) {
  _startDrag = true;
  // Moving the finger left by more than 1 asks for the next page: from x 300 to 250 the difference
  // is 50. Any other release, such as 300 to 299.5 or a move to the right, asks for the previous
  // one.
  if (_positionOnDragStart.x - e.position.x > 1) NextPage();
  else PreviousPage();
}

void GameModeScroll::NextPage() {
  if (_pageOnDragStart >= _pages - 1) return;
  // Counts from the page where the drag began, so a long swipe advances no further than a short
  // one. With two pages and one visible, page 0 gives min(1, 0 + 1) = 1.
  int target = std::min(_pages - 1, _pageOnDragStart + ItemsVisibleAtOnce);
  SnapTo(target);
  PageChanged(target);
}

void GameModeScroll::PreviousPage() {
  if (_pageOnDragStart <= 0) return;
  // Clamped at page 0, so a step of several visible items cannot go below the first page.
  int target = std::max(0, _pageOnDragStart - ItemsVisibleAtOnce);
  SnapTo(target);
  PageChanged(target);
}

}  // namespace kestrio
