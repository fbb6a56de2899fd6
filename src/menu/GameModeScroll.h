#pragma once
// The menu's mode switch: a two-page carousel, career (page 0) and Endless
// (any other page), switched by swiping. It rests on whole pages, shows the
// mode's caption and page dots, tells MissionManager which mode the play
// button starts, and once per menu start may play a swipe hint that slides
// to Endless and back without switching.
#include <vector>

#include "data/GameData.h"
#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/ui/UiPressable.h"
#include "platform/ui/UiTypes.h"

namespace kestrio {

class MenuManager;
class UiImage;
class UiRect;
class UiScrollView;
class UiText;

class GameModeScroll : public ComponentOf<GameModeScroll> {
 public:
  UiScrollView* _scroll_rect = nullptr;
  UiRect* _scrollRectTransform = nullptr;  // the viewport
  Transform* _listContainerTransform = nullptr;
  int _pages = 0;
  int _startingPage = 0;
  std::vector<Vec3> _pageAnchorPositions;
  float _listContainerMinPosition = 0, _listContainerMaxPosition = 0, _listContainerSize = 0;
  UiRect* _listContainerRectTransform = nullptr;
  Vec2 _listContainerCachedSize{-1, -1};  // never a real size: the first measure always runs
  float _itemSize = 0;
  int _itemsCount = 0;
  bool _startDrag = true;
  Vec3 _positionOnDragStart{0, 0, 0};
  int _pageOnDragStart = 0;
  int ItemsVisibleAtOnce = 1;
  UiListeners<void(int), 4> onPageChange;  // PageSnapChange(page)
  UiText* _mode = nullptr;                 // scene content
  bool _active = false;
  UiImage* _bullet1 = nullptr;  // scene content
  UiImage* _bullet2 = nullptr;
  Color _normal{0.1f, 0.1f, 0.1f, 1}, _selected{0.8f, 0.8f, 0.8f, 1};
  Tween sequence;  // the swipe hint
  // Wired by the menu scene: the data the mode is written to, and the menu it turns.
  GameData game;
  MenuManager* menu = nullptr;

  GameModeScroll() = default;
  GameModeScroll(const GameModeScroll& o);

  void UpdateListItemsSize();
  void UpdateListItemPositions();
  void ResetPage();
  int CurrentPage() const;
  void ChangePage(int page);

  // Drag handlers (the scroll view's drag listeners call them).
  void OnBeginDrag(const UiPointerEvent& e);
  void OnDrag(const UiPointerEvent& e);
  void OnEndDrag(const UiPointerEvent& e);

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnDestroyed() override;

 private:
  void FindParts();
  void PageChanged(int page);
  void SnapTo(int page);
  void NextPage();
  void PreviousPage();
  void PlayHint();

  Tween snap_;
  int dragBegin_ = -1, dragMove_ = -1, dragEnd_ = -1;
};

}  // namespace kestrio
