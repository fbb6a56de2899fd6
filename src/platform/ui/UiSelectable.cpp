/*
 * Counts the pointers holding a widget and turns the count into press, release and click hooks,
 * then shows the state on a graphic. ApplyLook also stores the effective interactable state, which
 * later clicks consult, so it has to run before a change in that state reaches them. The button
 * and toggle methods build on the same state.
 */
#include "platform/ui/UiSelectable.h"

#include "platform/ui/UiButton.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiToggle.h"

namespace kestrio {

UiSelectable::UiSelectable(const UiSelectable& o)
    : transition(o.transition),
      normalColor(o.normalColor),
      pressedColor(o.pressedColor),
      disabledColor(o.disabledColor),
      pressedSprite(o.pressedSprite),
      disabledSprite(o.disabledSprite),
      targetGraphic(nullptr),
      interactable_(o.interactable_) {}

UiSelectable::~UiSelectable() { UiEventSystem::ForgetEverywhere(this, false); }

void UiSelectable::SetInteractable(bool on) { interactable_ = on; }

void UiSelectable::PointerDown(const UiPointerEvent& e) {
  if (++pressCount_ == 1) OnPress(e);
}

// An up without a counted down is ignored. With two fingers on the widget, lifting the first
// inside clicks without a release; lifting the second releases, then clicks again.
void UiSelectable::PointerUp(const UiPointerEvent& e, bool inside) {
  if (pressCount_ <= 0) return;
  bool last = --pressCount_ == 0;
  if (last) OnRelease(e);
  if (inside && interactable_ && effectiveInteractable_) OnClick(e);
}

void UiSelectable::PointerCancel(const UiPointerEvent& e) {
  if (pressCount_ <= 0) return;
  if (--pressCount_ == 0) OnRelease(e);
}

void UiSelectable::ApplyLook(UiGraphic* sameObjectGraphic, bool effectiveInteractable) {
  // Stored before the graphic is looked up, so clicks follow the state even when there is nothing
  // to tint.
  effectiveInteractable_ = effectiveInteractable && interactable_;
  UiGraphic* g = targetGraphic ? targetGraphic : sameObjectGraphic;
  if (!g) return;
  bool pressed = pressCount_ > 0;
  switch (transition) {
    case UiTransition::None:
      g->stateTint = {1, 1, 1, 1};
      g->stateSprite = nullptr;
      break;
    case UiTransition::ColorTint:
      g->stateTint = !effectiveInteractable_ ? disabledColor : pressed ? pressedColor : normalColor;
      g->stateSprite = nullptr;
      break;
    case UiTransition::SpriteSwap:
      g->stateTint = {1, 1, 1, 1};
      g->stateSprite = !effectiveInteractable_ ? disabledSprite : pressed ? pressedSprite : nullptr;
      break;
  }
}

void UiButton::Click() {
  if (!interactable() || !lastEffectiveInteractable() || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

void UiButton::OnDisabled() { UiEventSystem::ForgetEverywhere(this, true); }

void UiToggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  // Changed before the listeners run: one that sets the same value again returns at once instead
  // of recursing.
  isOn_ = on;
  ShowCheckmark();
  onValueChanged.Invoke(on);
}

void UiToggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowCheckmark();
}

void UiToggle::ShowCheckmark() {
  if (checkmark && checkmark->activeSelf() != isOn_) checkmark->SetActive(isOn_);
}

void UiToggle::OnDisabled() { UiEventSystem::ForgetEverywhere(this, true); }

}  // namespace kestrio
