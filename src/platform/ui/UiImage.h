#pragma once
// A sprite drawn in its rectangle: stretched, nine-sliced or partly filled
// (horizontal, vertical or radial over 360 degrees). Without a sprite it
// draws a solid block of its colour.
#include "platform/ui/UiDrawable.h"

namespace kestrio {

enum class UiImageMode : uint8_t { Stretch, NineSlice, Fill };
enum class UiFillMethod : uint8_t { Horizontal, Vertical, Radial360 };
// Fill origins. Horizontal: Left, Right. Vertical: Bottom, Top.
// Radial: the edge the fill starts from.
enum class UiFillOrigin : uint8_t { Left = 0, Right = 1, Bottom = 2, Top = 3 };

class UiImage : public ComponentOf<UiImage>, public UiDrawable {
 public:
  const UiSprite* sprite = nullptr;
  UiImageMode mode = UiImageMode::Stretch;
  UiFillMethod fillMethod = UiFillMethod::Horizontal;
  UiFillOrigin fillOrigin = UiFillOrigin::Left;
  bool fillClockwise = true;
  float fillAmount = 1;
  bool preserveAspect = false;
  float sliceScale = 1;  // local units per sprite pixel for nine-slice margins

  UiImage() = default;
  explicit UiImage(const UiSprite* s) : sprite(s) {}

  void SetFill(UiFillMethod method, UiFillOrigin origin, float amount = 1) {
    mode = UiImageMode::Fill; fillMethod = method; fillOrigin = origin; fillAmount = amount;
  }
  void SetFillAmount(float amount) { fillAmount = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }
  const UiSprite* shownSprite() const { return stateSprite ? stateSprite : sprite; }

  Component& component() override { return *this; }
  void BuildGeometry(const UiBox& localRect, float pixelScale, UiGeometry& out) override;
  // The rectangle actually drawn (narrower or lower when the aspect is kept).
  UiBox DrawnRect(const UiBox& localRect) const;
};

}  // namespace kestrio
