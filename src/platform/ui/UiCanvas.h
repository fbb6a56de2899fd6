#pragma once
// Root of a widget tree. Covers the whole screen; its scaler turns the
// screen's pixel size into a canvas scale from a reference resolution and a
// width/height match: 0 follows the width, 1 the height, in between a
// logarithmic blend of the two. A fit other than Match picks the match for
// the current screen instead, so a window of any shape (and any resize)
// shows the whole reference layout (Whole) or is covered by it (Cover).
#include <cstdint>
#include <vector>

#include "platform/GameObject.h"
#include "platform/ui/UiTypes.h"

namespace kestrio {

// The screen's current resolution as the device reports it.
struct ScreenResolution {
  int width = 0, height = 0;
  int refreshRate = 60;
  bool operator==(const ScreenResolution&) const = default;
};

enum class UiFit : uint8_t { Match, Whole, Cover };

class UiCanvas : public ComponentOf<UiCanvas> {
 public:
  Vec2 reference{1920, 1080};
  float widthHeightMatch = 0;
  UiFit fit = UiFit::Match;
  int sortOrder = 0;  // canvases and layers draw by sort order, then tree order

  UiCanvas() = default;
  UiCanvas(const UiCanvas& other);
  ~UiCanvas() override;

  static float ScaleFor(Vec2 reference, Vec2 screen, float match);
  // The match (0 or 1) that fits the whole reference layout on the screen
  // (scale factor min(w / rx, h / ry)) or, with cover, fills the screen with
  // it (max(w / rx, h / ry)), cutting off what does not fit along one axis.
  static float FitMatch(Vec2 reference, Vec2 screen, bool cover);
  ScreenResolution resolution() const;
  float scaleFactor() const;
  Vec2 screenSize() const;   // pixels
  Vec2 canvasSize() const;   // screen size in canvas units
  bool isRoot() const;       // no canvas above it
  UiAffine RootToScreen() const;

  // Live canvases of every engine, in creation order.
  static const std::vector<UiCanvas*>& Live();

  void OnCreate() override;
  void OnDestroyed() override;

 private:
  void Unregister();
  bool registered_ = false;
};

// A screen-covering canvas object with its rectangle.
UiCanvas& CreateUiCanvas(Engine& engine, std::string name, float match = 0, int sortOrder = 0);

}  // namespace kestrio
