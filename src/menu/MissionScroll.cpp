/*
 * Slides the mission list so that a chosen thumbnail comes into place. On first enable it finds
 * the scroll view's parts, turns each thumbnail's local position into a target position for the
 * list container, and moves to the current mission. ChangePage then tweens the container to a
 * stored target; before the targets exist it does nothing. An instance that fails to claim its
 * place skips this setup.
 */
#include "menu/MissionScroll.h"

#include <cmath>

#include "data/MissionManager.h"
#include "menu/SnapCarousel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"

namespace kestrio {

// The copy finds its scroll view on its own object; the thumbnail list is scene content.
MissionScroll::MissionScroll(const MissionScroll& o) : ComponentOf<MissionScroll>(o), _tumbnail(o._tumbnail), missions(o.missions) {}

void MissionScroll::FindParts() {
  _scroll_rect = gameObject().GetComponent<UiScrollView>();
  _scrollRectTransform = gameObject().GetComponent<UiRect>();
  _listContainerRectTransform = _scroll_rect ? _scroll_rect->content : nullptr;
  _listContainerTransform = _listContainerRectTransform ? &_listContainerRectTransform->transform() : nullptr;
}

void MissionScroll::OnCreate() { duplicate_ = !ClaimInstance(this); }

void MissionScroll::OnDestroyed() {
  // The tween moves the list's transform, so it is stopped before this object goes.
  snap_.Kill();
  ReleaseInstance(this);
}

void MissionScroll::OnFirstEnable() {
  if (duplicate_) return;
  FindParts();
  UpdateListItemPositions();
}

void MissionScroll::UpdateListItemPositions() {
  if (!_scroll_rect || !_listContainerRectTransform) return;
  Vec2 size = _scroll_rect->contentSize();
  // Targets are worked out again only when the content size changes; moving thumbnails within the
  // same size keeps the old ones.
  if (size == _listContainerCachedSize) return;
  int n = snap::ActiveChildren(*_listContainerTransform);
  _pageAnchorPositions.resize(static_cast<std::size_t>(n));
  // The child count only decides whether there is anything to measure. With no active children the
  // targets stay empty, and ChangePage refuses every index.
  if (n > 0) {
    _pages = static_cast<int>(_tumbnail.size());
    _pageAnchorPositions.resize(_tumbnail.size());
    snap::HorizontalRange(*_scroll_rect, *_listContainerTransform, _listContainerMaxPositionX,
                          _listContainerMinPositionX);
    _listContainerSizeX = _listContainerMinPositionX - _listContainerMaxPositionX;
    snap::VerticalRange(*_scroll_rect, *_listContainerTransform, _listContainerMaxPositionY,
                        _listContainerMinPositionY);
    _listContainerSizeY = _listContainerMinPositionY - _listContainerMaxPositionY;
    float halfX = std::fabs(_listContainerSizeX * 0.5f), halfY = std::fabs(_listContainerSizeY * 0.5f);
    for (std::size_t i = 0; i < _tumbnail.size(); ++i) {
      // A null entry counts as lying at the origin, which keeps target indices equal to thumbnail
      // indices. With a half width of 600, a thumbnail at x 250 gives a container x of 350.
      Vec3 t = _tumbnail[i] ? _tumbnail[i]->transform().localPosition() : Vec3(0.0f);
      _pageAnchorPositions[i] = {halfX - t.x, -t.y - halfY, t.z};
    }
  }
  // The list goes back to its start first, so the slide to the current mission begins from there.
  ResetPage();
  if (missions) ChangePage(missions->curMission);
  _listContainerCachedSize = size;
}

void MissionScroll::ResetPage() {
  if (!_scroll_rect) return;
  _scroll_rect->SetHorizontalNormalizedPosition(0);
  _scroll_rect->SetVerticalNormalizedPosition(0);
}

void MissionScroll::ChangePage(int page) {
  // Callers pass a thumbnail's index; anything else would read past the list.
  if (page < 0 || static_cast<std::size_t>(page) >= _pageAnchorPositions.size() || !_listContainerTransform) return;
  // Ends the slide still running, so two tweens never pull the container towards different pages.
  snap_.Kill();
  snap_ = engine().tweens().MoveLocal(*_listContainerTransform, _pageAnchorPositions[static_cast<std::size_t>(page)],
                                      snap::kSnapSeconds);
}

}  // namespace kestrio
