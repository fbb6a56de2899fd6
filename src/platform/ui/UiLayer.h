#pragma once
// A group of widgets: its opacity multiplies everything beneath it, its
// interactable flag gates every button beneath it, and with ownSortOrder
// it draws (and is touched) at its own sort order instead of its parent's.
#include "platform/GameObject.h"

namespace kestrio {

class UiLayer : public ComponentOf<UiLayer> {
 public:
  float alpha = 1;              // group opacity
  bool interactable = true;     // buttons beneath react
  bool receivesTouches = true;  // false: touches pass through everything beneath
  bool blocksTouches = false;   // the layer's whole rectangle catches touches (modal popups)
  bool transparentIgnoresTouches = false;  // at opacity 0 the layer is invisible to touches
  bool ownSortOrder = false;
  int sortOrder = 0;

  void SetSortOrder(int order) { sortOrder = order; ownSortOrder = true; }
};

}  // namespace kestrio
