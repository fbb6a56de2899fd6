#pragma once
// The rectangle every widget sits in. Anchors (0..1 of the parent rectangle)
// and pivot place it; the transform's local position (x, y) is the anchored
// position: the pivot's offset from the anchor reference point, in canvas
// units, y up. `size` is the size beyond the anchor span, so with equal
// anchors it is the rectangle's width and height. The transform's local scale
// and its rotation about z apply around the pivot.
#include <cstdint>
#include <string>

#include "platform/GameObject.h"
#include "platform/ui/UiTypes.h"

namespace kestrio {

class UiCanvas;
class UiDrawable;
class UiPressable;
class UiScrollView;
class UiLayer;

class UiRect : public ComponentOf<UiRect> {
 public:
  // The other interface components on this object, found once per change of
  // the object's component list (the gather pass asks every frame).
  struct Parts {
    UiDrawable* drawable = nullptr;
    UiPressable* pressable = nullptr;
    UiScrollView* scroll = nullptr;
    UiLayer* layer = nullptr;
    UiCanvas* canvas = nullptr;
  };
  const Parts& parts() const;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size{100, 100};

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }
  // Anchors at the parent's corners with zero margins: fills the parent.
  void Stretch() { anchorMin = {0, 0}; anchorMax = {1, 1}; size = {0, 0}; SetAnchoredPosition({0, 0}); }

  // The rectangle's own width and height in its local units (anchor span of
  // the parent plus size); needs the parent chain only for spread anchors.
  Vec2 RectSize() const;
  float width() const { return RectSize().x; }
  float height() const { return RectSize().y; }
  // The rectangle relative to its pivot, in local units.
  UiBox LocalRect() const;
  // Local units to screen pixels (origin lower left, y up), through the parents.
  UiAffine LocalToScreen() const;
  // Bounding box of the rectangle in screen pixels (y up).
  UiBox ScreenRect() const;
  // Bounding box in the canvas's own units (origin lower left of the screen).
  UiBox CanvasRect() const;

  UiCanvas* canvas() const;        // the nearest canvas above or on this object
  UiRect* parentRect() const;      // the parent's rectangle, if the parent has one

  // Where this rectangle's pivot sits inside a parent of the given local rect.
  Vec2 PivotInParent(const UiBox& parentLocal) const;
  Vec2 SizeInParent(const UiBox& parentLocal) const;
  UiAffine LocalToParent(const UiBox& parentLocal) const;

 private:
  struct PartsCache {
    std::size_t components = 0;
    Parts parts;
    PartsCache() = default;
    PartsCache(const PartsCache&) {}  // a copy lives on another object: look again
    PartsCache& operator=(const PartsCache&) { components = 0; return *this; }
  };
  mutable PartsCache cache_;
};

// Where a reference held by a widget points inside the widget's own object
// tree, as child indices: a copy of the tree (a template instance) finds its
// own counterpart with it. Invalid for objects outside the tree.
struct UiChildPath {
  static constexpr int kMaxDepth = 12;
  int depth = -1;
  uint16_t index[kMaxDepth]{};

  static UiChildPath Of(const GameObject& owner, const GameObject* target);
  bool valid() const { return depth >= 0; }
  GameObject* Resolve(const GameObject& owner) const;
};

// A new object carrying a UiRect, parented (local pose reset) when a parent is given.
UiRect& CreateUiObject(Engine& engine, std::string name, GameObject* parent = nullptr);
// The rectangle of an object, added when missing.
UiRect& EnsureUiRect(GameObject& object);

}  // namespace kestrio
