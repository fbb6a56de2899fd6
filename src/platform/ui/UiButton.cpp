/*
 * Runs click listeners on request while the button is usable, and releases held pointers on
 * disable.
 */
#include "platform/ui/UiButton.h"

#include "platform/ui/UiEventSystem.h"

namespace kestrio {

void UiButton::Click() {
  if (!interactable() || !lastEffectiveInteractable() || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

void UiButton::OnDisabled() { UiEventSystem::ForgetEverywhere(this, true); }

}  // namespace kestrio
