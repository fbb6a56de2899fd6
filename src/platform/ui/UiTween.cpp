/*
 * Builds widget animations as value tweens: each helper takes the widget's current value as the
 * start, and a lambda holding a raw pointer to the widget writes every step back. ShowPanel and
 * HidePanel run AnchoredY and GroupAlpha side by side for the same length, after killing whatever
 * runs on the two targets those helpers register, so a show and a hide can interrupt each other.
 */
#include "platform/ui/UiTween.h"

#include "platform/Engine.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"

namespace kestrio {

// Tweens a fraction and blends between two points fixed at the call: from (0, 100) to (40, 300), t
// = 0.5 gives (20, 200).
Tween UiTween::AnchoredPosition(UiRect& rect, Vec2 to, float duration) {
  Vec2 from = rect.anchoredPosition();
  UiRect* r = &rect;
  return rect.engine().tweens().Float(
      0, 1, duration, [r, from, to](float t) { r->SetAnchoredPosition(from + (to - from) * t); },
      &rect.transform(), &rect.gameObject());
}

// Reads x afresh at each step, so a change made to x meanwhile survives.
Tween UiTween::AnchoredY(UiRect& rect, float to, float duration) {
  UiRect* r = &rect;
  return rect.engine().tweens().Float(
      rect.anchoredPosition().y, to, duration,
      [r](float y) { r->SetAnchoredPosition({r->anchoredPosition().x, y}); }, &rect.transform(),
      &rect.gameObject());
}

Tween UiTween::Color(UiDrawable& drawable, kestrio::Color to, float duration) {
  UiDrawable* g = &drawable;
  Component& c = drawable.component();
  return c.engine().tweens().ColorTo(drawable.color, to, duration,
                                     [g](const kestrio::Color& v) { g->color = v; }, &drawable.color,
                                     &c.gameObject());
}

Tween UiTween::Alpha(UiDrawable& drawable, float to, float duration) {
  UiDrawable* g = &drawable;
  Component& c = drawable.component();
  return c.engine().tweens().Float(drawable.color.a, to, duration, [g](float a) { g->color.a = a; },
                                   &drawable.color, &c.gameObject());
}

Tween UiTween::GroupAlpha(UiLayer& layer, float to, float duration) {
  UiLayer* l = &layer;
  return layer.engine().tweens().Float(layer.alpha, to, duration, [l](float a) { l->alpha = a; }, &layer.alpha,
                                       &layer.gameObject());
}

Tween UiTween::Fill(UiImage& image, float to, float duration) {
  UiImage* i = &image;
  return image.engine().tweens().Float(image.fillAmount, to, duration, [i](float f) { i->SetFillAmount(f); },
                                       &image.fillAmount, &image.gameObject());
}

Tween UiTween::ShowPanel(UiLayer& layer, UiRect& box, UiAction onShown, bool unscaled) {
  TweenEngine& tw = layer.engine().tweens();
  tw.KillTarget(&layer.alpha);
  tw.KillTarget(&box.transform());
  // These values must be set before the tweens are made, which read them as their start, and
  // before activation, so the panel does not appear in its old place.
  layer.alpha = 0;
  box.SetAnchoredPosition({0, kPanelOffscreenY});
  layer.gameObject().SetActive(true);
  GroupAlpha(layer, 1, kPanelSlideSeconds).SetEase(Ease::Linear).SetUnscaled(unscaled);
  Tween move = AnchoredY(box, 0, kPanelSlideSeconds);
  move.SetEase(Ease::Linear).SetUnscaled(unscaled);
  if (onShown) move.OnComplete(Callback<void()>(std::move(onShown)));
  return move;
}

Tween UiTween::HidePanel(UiLayer& layer, UiRect& box, UiAction onHidden, bool unscaled) {
  TweenEngine& tw = layer.engine().tweens();
  tw.KillTarget(&layer.alpha);
  tw.KillTarget(&box.transform());
  // Starts from wherever the box is now, so hiding a half-shown panel does not jump.
  AnchoredY(box, kPanelOffscreenY, kPanelSlideSeconds).SetEase(Ease::Linear).SetUnscaled(unscaled);
  Tween fade = GroupAlpha(layer, 0, kPanelSlideSeconds);
  fade.SetEase(Ease::Linear).SetUnscaled(unscaled);
  UiLayer* l = &layer;
  // The completion is stored inline, so the caller's action is carried by value.
  struct Done {
    UiLayer* layer;
    UiAction then;
    void operator()() const {
      // Deactivating first lets the action show the same panel again without its being switched
      // off afterwards.
      layer->gameObject().SetActive(false);
      if (then) then();
    }
  };
  fade.OnComplete(Done{l, std::move(onHidden)});
  return fade;
}

}  // namespace kestrio
