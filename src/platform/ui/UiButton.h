#pragma once
// A button: click listeners (pointer went down and came up on it), and
// pressed/released events for hold controls such as the pedals.
#include "platform/ui/UiSelectable.h"

namespace kestrio {

class UiButton : public ComponentOf<UiButton>, public UiSelectable {
 public:
  UiListeners<void(), 4> onClick;
  UiListeners<void(), 2> onPressed;   // first finger down
  UiListeners<void(), 2> onReleased;  // last finger up, cancelled, or the button went away

  UiButton() = default;
  // Listeners usually capture the component that bound them, so copies start without any.
  UiButton(const UiButton& o) : ComponentOf<UiButton>(o), UiSelectable(o) {}

  Component& component() override { return *this; }
  void Click();  // as if tapped (keyboard, tests); ignored when not interactable
  void OnDisabled() override;

 protected:
  void OnPress(const UiPointerEvent&) override { onPressed.Invoke(); }
  void OnRelease(const UiPointerEvent&) override { onReleased.Invoke(); }
  void OnClick(const UiPointerEvent&) override { onClick.Invoke(); }
};

}  // namespace kestrio
