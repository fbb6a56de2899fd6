/*
 * Counts the pointers holding a button or toggle, turns them into press, release and click hooks,
 * and shows the resulting state on a drawable. PointerDown raises the count; PointerUp and
 * PointerCancel lower it. ApplyLook stores the effective interactable state while the tree is
 * gathered, and PointerUp later reads it to decide on a click.
 */
#include "platform/ui/UiPressable.h"

#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiDrawable.h"

namespace kestrio {

// The press count is left at zero, so a copy of a held widget starts unpressed. The target is kept
// as a path too, for RemapAfterCopy to resolve in the new tree.
UiPressable::UiPressable(const UiPressable& o)
    : look(o.look),
      tintNormal(o.tintNormal),
      tintPressed(o.tintPressed),
      tintDisabled(o.tintDisabled),
      spritePressed(o.spritePressed),
      spriteDisabled(o.spriteDisabled),
      lookTarget(o.lookTarget),
      firstFocus(o.firstFocus),
      interactable_(o.interactable_),
      copied_(true) {
  if (o.lookTarget) targetPath_ = UiChildPath::Of(const_cast<UiPressable&>(o).component().gameObject(),
                                                      &o.lookTarget->component().gameObject());
}

// Works once per copy. Without a valid path the copy keeps sharing the source's target; a path
// that leads to no drawable leaves null, so ApplyLook falls back to the same object's drawable.
void UiPressable::RemapAfterCopy() {
  if (!copied_ || !targetPath_.valid()) return;
  copied_ = false;
  lookTarget = nullptr;
  if (GameObject* o = targetPath_.Resolve(component().gameObject()))
    for (auto& c : o->components())
      if (auto* g = dynamic_cast<UiDrawable*>(c.get())) { lookTarget = g; break; }
}

UiPressable::~UiPressable() { UiEventSystem::ForgetEverywhere(this, false); }

void UiPressable::SetInteractable(bool on) { interactable_ = on; }

void UiPressable::PointerDown(const UiPointerEvent& e) {
  if (++pressCount_ == 1) OnPress(e);
}

// Clicks are per pointer, releases per widget: with two fingers down, lifting the first inside
// clicks without OnRelease, and lifting the second gives OnRelease, then OnClick.
void UiPressable::PointerUp(const UiPointerEvent& e, bool inside) {
  if (pressCount_ <= 0) return;
  bool last = --pressCount_ == 0;
  if (last) OnRelease(e);
  // A release handler may have hidden the widget: then there is no click.
  if (inside && interactable_ && effectiveInteractable_ && component().isActiveAndEnabled()) OnClick(e);
}

void UiPressable::PointerCancel(const UiPointerEvent& e) {
  if (pressCount_ <= 0) return;
  if (--pressCount_ == 0) OnRelease(e);
}

void UiPressable::ApplyLook(UiDrawable* sameObjectDrawable, bool effectiveInteractable) {
  // Stored before the early return, so a widget without a drawable still refuses clicks while
  // disabled.
  effectiveInteractable_ = effectiveInteractable && interactable_;
  UiDrawable* g = lookTarget ? lookTarget : sameObjectDrawable;
  if (!g) return;
  bool pressed = pressCount_ > 0;
  switch (look) {
    case UiLook::None:
      // White is neutral, as the renderer multiplies this tint into the drawable's colour. Each
      // case sets both fields, so switching looks leaves no old tint or sprite.
      g->stateTint = {1, 1, 1, 1};
      g->stateSprite = nullptr;
      break;
    case UiLook::Tint:
      g->stateTint = !effectiveInteractable_ ? tintDisabled : pressed ? tintPressed : tintNormal;
      g->stateSprite = nullptr;
      break;
    case UiLook::Sprites:
      g->stateTint = {1, 1, 1, 1};
      g->stateSprite = !effectiveInteractable_ ? spriteDisabled : pressed ? spritePressed : nullptr;
      break;
  }
}

}  // namespace kestrio
