#pragma once
// An on/off switch. A tap flips it; listeners hear only real changes.
// An optional check mark object is shown while it is on.
#include "platform/ui/UiSelectable.h"

namespace kestrio {

class UiToggle : public ComponentOf<UiToggle>, public UiSelectable {
 public:
  UiListeners<void(bool), 4> onValueChanged;
  GameObject* checkmark = nullptr;  // not remapped by copies, like targetGraphic

  UiToggle() = default;
  UiToggle(const UiToggle& o) : ComponentOf<UiToggle>(o), UiSelectable(o), checkmark(o.checkmark), isOn_(o.isOn_) {}

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);               // notifies when the value changes
  void SetIsOnWithoutNotify(bool on);  // never notifies

  Component& component() override { return *this; }
  void OnCreate() override { ShowCheckmark(); }
  void OnDisabled() override;

 protected:
  void OnClick(const UiPointerEvent&) override { SetIsOn(!isOn_); }

 private:
  void ShowCheckmark();
  bool isOn_ = false;
};

}  // namespace kestrio
