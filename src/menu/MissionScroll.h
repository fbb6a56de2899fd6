#pragma once
// The mission page's grid of numbered thumbnails, scrolled in both axes to
// the selected mission. Entry i of `_tumbnail` is mission i's thumbnail; its
// local position gives that page's resting position of the content.
#include <vector>

#include "platform/Engine.h"
#include "platform/Tween.h"

namespace kestrio {

class MissionManager;
class UiRect;
class UiScrollView;

class MissionScroll : public ComponentOf<MissionScroll>, public SingleInstance<MissionScroll> {
 public:
  static MissionScroll* instance() { return Instance(); }

  UiScrollView* _scroll_rect = nullptr;
  UiRect* _scrollRectTransform = nullptr;  // the viewport
  Transform* _listContainerTransform = nullptr;
  int _pages = 0;
  std::vector<Vec3> _pageAnchorPositions;
  float _listContainerMaxPositionX = 0, _listContainerMinPositionX = 0, _listContainerSizeX = 0;
  float _listContainerMaxPositionY = 0, _listContainerMinPositionY = 0, _listContainerSizeY = 0;
  UiRect* _listContainerRectTransform = nullptr;
  Vec2 _listContainerCachedSize{-1, -1};  // never a real size: the first measure always runs
  std::vector<GameObject*> _tumbnail;     // scene content: the content's thumbnails, mission order
  MissionManager* missions = nullptr;     // wired by the menu scene: opens on its mission

  MissionScroll() = default;
  MissionScroll(const MissionScroll& o);

  void UpdateListItemPositions();
  void ResetPage();
  // Snaps to mission `page`'s thumbnail; an index without a thumbnail is ignored.
  void ChangePage(int page);

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnDestroyed() override;

 private:
  void FindParts();
  Tween snap_;
  bool duplicate_ = false;
};

}  // namespace kestrio
