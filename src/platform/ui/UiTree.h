#pragma once
// One pass over every live canvas: each widget's screen placement, the
// opacity, interactability and touchability its layers give it, its clip box,
// and the draw order (layer sort order, then tree order). The renderer draws
// from it and the event system hit-tests it; both reuse its buffers, so a
// gathered frame allocates nothing once the buffers have grown.
#include <vector>

#include "platform/ui/UiTypes.h"

namespace kestrio {

class Engine;
class GameObject;
class UiRect;
class UiDrawable;
class UiPressable;
class UiScrollView;
class UiLayer;

struct UiNode {
  GameObject* object = nullptr;
  UiRect* rect = nullptr;
  int parent = -1;             // node index
  UiAffine toScreen;           // local units -> screen pixels (y up)
  UiBox local;                 // the rectangle around its pivot
  float alpha = 1;             // product of the group opacities above and on it
  bool interactable = true;    // every layer above allows it
  bool touchable = true;       // touches may stop here
  bool hasClip = false;
  UiBox clip;                  // screen pixels
  float pixelScale = 1;        // screen pixels per local unit (vertical)
  int sortOrder = 0;
  int canvasIndex = 0;
  int treeIndex = 0;
  UiDrawable* drawable = nullptr;  // drawable on this object (enabled)
  UiPressable* pressable = nullptr;
  UiScrollView* scroll = nullptr;
  UiLayer* layer = nullptr;

  bool Contains(Vec2 screen) const;  // inside its rectangle and its clip
};

class UiTree {
 public:
  UiTree() { nodes_.reserve(512); order_.reserve(512); }  // a HUD and its popups fit without growing
  void Gather(Engine& engine);
  const std::vector<UiNode>& nodes() const { return nodes_; }
  const std::vector<int>& drawOrder() const { return order_; }
  // Topmost node that stops a touch at this screen point (pixels, y up), or -1.
  int HitTest(Vec2 screen) const;
  // Nearest node at or above `node` carrying a pressable / scroll view, or -1.
  int PressableAt(int node) const;
  int ScrollAt(int node) const;
  Vec2 screenSize() const { return screen_; }

 private:
  void Visit(GameObject& object, int parent, int canvasIndex, int sortOrder, bool hasClip, UiBox clip);
  std::vector<UiNode> nodes_;
  std::vector<int> order_;
  Vec2 screen_{0, 0};
};

}  // namespace kestrio
