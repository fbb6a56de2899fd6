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
      targetGraphic(o.targetGraphic),
      interactable_(o.interactable_),
      copied_(true) {
  if (o.targetGraphic) targetPath_ = UiChildPath::Of(const_cast<UiSelectable&>(o).component().gameObject(),
                                                      &o.targetGraphic->component().gameObject());
}

void UiSelectable::RemapAfterCopy() {
  if (!copied_ || !targetPath_.valid()) return;
  copied_ = false;
  targetGraphic = nullptr;
  if (GameObject* o = targetPath_.Resolve(component().gameObject()))
    for (auto& c : o->components())
      if (auto* g = dynamic_cast<UiGraphic*>(c.get())) { targetGraphic = g; break; }
}

UiSelectable::~UiSelectable() { UiEventSystem::ForgetEverywhere(this, false); }

void UiSelectable::SetInteractable(bool on) { interactable_ = on; }

void UiSelectable::PointerDown(const UiPointerEvent& e) {
  if (++pressCount_ == 1) OnPress(e);
}

void UiSelectable::PointerUp(const UiPointerEvent& e, bool inside) {
  if (pressCount_ <= 0) return;
  bool last = --pressCount_ == 0;
  if (last) OnRelease(e);
  // A release handler may have hidden the widget: then there is no click.
  if (inside && interactable_ && effectiveInteractable_ && component().isActiveAndEnabled()) OnClick(e);
}

void UiSelectable::PointerCancel(const UiPointerEvent& e) {
  if (pressCount_ <= 0) return;
  if (--pressCount_ == 0) OnRelease(e);
}

void UiSelectable::ApplyLook(UiGraphic* sameObjectGraphic, bool effectiveInteractable) {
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

void UiToggle::OnCreate() {
  RemapAfterCopy();
  if (checkPath_.valid()) {
    checkmark = checkPath_.Resolve(gameObject());
    checkPath_ = {};
  }
  ShowCheckmark();
}

void UiToggle::SetIsOn(bool on) {
  if (on == isOn_) return;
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
