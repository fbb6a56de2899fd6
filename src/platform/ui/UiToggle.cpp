/*
 * Keeps the on/off flag and the check mark object's active state in step: both setters end in
 * ShowCheckmark, and SetIsOn alone calls the listeners, after the mark has already changed.
 */
#include "platform/ui/UiToggle.h"

#include "platform/ui/UiEventSystem.h"

namespace kestrio {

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
  onChanged.Invoke(on);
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
