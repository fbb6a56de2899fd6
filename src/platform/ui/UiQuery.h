#pragma once
// Reading the shown widgets the way a player sees them: by object name, with
// their screen rectangles, whether they can be pressed and whether they are
// on top at their centre. Input scripts and --list-widgets use it. Refresh
// gathers every live canvas once; the lookups then read that pass.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiTree.h"

namespace kestrio {

class Engine;
class UiText;

struct UiWidgetInfo {
  std::string_view name;  // the object's name (valid until the next Refresh)
  UiBox window;           // window pixels, origin top left
  bool interactable = false;
  bool onTop = false;     // a press at its centre reaches it
};

class UiQuery {
 public:
  void Refresh(Engine& engine);

  // A shown widget (seen, not faded out) with this object name; where several
  // are shown, one a press at its centre reaches comes first. -1 when none.
  int FindShown(std::string_view name) const;
  // The node's rectangle in window pixels and whether it can be pressed now.
  UiWidgetInfo Describe(int node) const;
  // The text of a shown text widget of this name; null when none is shown.
  const UiText* ShownText(std::string_view name) const;
  // Every shown pressable widget (buttons, toggles) that is interactable, in
  // draw order.
  void ListInteractable(std::vector<UiWidgetInfo>& out) const;
  const UiTree& tree() const { return tree_; }

 private:
  bool Shown(const UiNode& n) const;
  bool Pressable(int node) const;
  UiTree tree_;
};

}  // namespace kestrio
