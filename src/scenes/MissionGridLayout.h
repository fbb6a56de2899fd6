#pragma once
// Lays the mission thumbnails out as a grid as wide as its scroll view and
// gives each the resting place the mission carousel reads from it: the
// carousel snaps the content to a position worked out from each thumbnail's
// local position, so each thumbnail is anchored where that position brings
// its row to the middle of the view, kept inside the scroll range. Runs when
// first enabled (the canvas has its scale then), before the carousel measures,
// and again when the view changes size.
#include "platform/Engine.h"

namespace kestrio {

class MissionGridLayout : public ComponentOf<MissionGridLayout> {
 public:
  int columns = 4;
  float itemHeight = 200;
  float padding = 10;

  // The layout for a view of the given size (the content and thumbnails of the scroll view on this object).
  void Arrange();
  void OnFirstEnable() override { Arrange(); }
  // A resized window changes the view: the grid follows and the carousel re-measures.
  void OnFrame() override;

 private:
  Vec2 arrangedFor_{-1, -1};
};

}  // namespace kestrio
