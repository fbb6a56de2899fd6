#pragma once
// A button: click listeners (pointer went down and came up on it), and
// pressed/released events for hold controls such as the pedals.
#include "platform/ui/UiPressable.h"

namespace kestrio {

class UiButton : public ComponentOf<UiButton>, public UiPressable {
 public:
  UiListeners<void(), 6> onClick;
  UiListeners<void(), 2> onPressed;   // first finger down
  UiListeners<void(), 2> onReleased;  // last finger up, cancelled, or the button went away

  UiButton() = default;
  // Listeners usually capture the component that bound them, so copies start without any.
  // (Bind them in OnCreate or OnFirstEnable of the component that owns the handler.)
  UiButton(const UiButton& o) : ComponentOf<UiButton>(o), UiPressable(o) {}

  Component& component() override { return *this; }
  void Click();  // as if tapped (keyboard, tests); ignored when not interactable
  void OnCreate() override { RemapAfterCopy(); }
  void OnDisabled() override;

 protected:
  void OnPress(const UiPointerEvent&) override { onPressed.Invoke(); }
  void OnRelease(const UiPointerEvent&) override { onReleased.Invoke(); }
  void OnClick(const UiPointerEvent&) override { onClick.Invoke(); }
};

}  // namespace kestrio
