#pragma once
// Widget animations on the engine's tween engine, and the one panel slide
// every popup uses. Each tween's kill target is the value it writes
// (&rect.transform() for positions, &drawable.color, &image.fillAmount,
// &layer.alpha); the widget's object owns it, so destroying the object drops it.
#include "platform/Tween.h"

namespace kestrio {

class UiRect;
class UiDrawable;
class UiImage;
class UiLayer;

// A completion action small enough to ride inside a tween's own action.
using UiAction = Callback<void(), 32>;

struct UiTween {
  static constexpr float kPanelOffscreenY = 1440;
  static constexpr float kPanelSlideSeconds = 0.5f;

  static Tween AnchoredPosition(UiRect& rect, Vec2 to, float duration);
  static Tween AnchoredY(UiRect& rect, float to, float duration);
  static Tween Color(UiDrawable& drawable, kestrio::Color to, float duration);
  static Tween Alpha(UiDrawable& drawable, float to, float duration);
  static Tween GroupAlpha(UiLayer& layer, float to, float duration);
  static Tween Fill(UiImage& image, float to, float duration);

  // Slide-in: the layer's opacity to 0, the box to (0, 1440), the layer's
  // object activated; then, linearly over 0.5 s, opacity to 1 and the box's
  // y to 0. onShown runs when the move ends. Returns the move.
  static Tween ShowPanel(UiLayer& layer, UiRect& box, UiAction onShown = {}, bool unscaled = false);
  // Slide-out: the box's y to 1440 and the opacity to 0, linearly over 0.5 s;
  // when the fade ends the layer's object is deactivated, then onHidden runs.
  // Returns the fade. Either call stops a slide still running on the panel.
  static Tween HidePanel(UiLayer& layer, UiRect& box, UiAction onHidden = {}, bool unscaled = false);
};

}  // namespace kestrio
