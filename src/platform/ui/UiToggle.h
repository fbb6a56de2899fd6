#pragma once
// An on/off switch. A tap flips it; listeners hear only real changes.
// An optional check mark object is shown while it is on.
#include "platform/ui/UiPressable.h"

namespace kestrio {

class UiToggle : public ComponentOf<UiToggle>, public UiPressable {
 public:
  UiListeners<void(bool), 4> onChanged;
  GameObject* checkmark = nullptr;  // on or beneath this object: copies point at their own

  UiToggle() = default;
  UiToggle(const UiToggle& o)
      : ComponentOf<UiToggle>(o), UiPressable(o), checkmark(o.checkmark), isOn_(o.isOn_),
        checkPath_(UiChildPath::Of(o.gameObject(), o.checkmark)) {}

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);               // notifies when the value changes
  void SetIsOnWithoutNotify(bool on);  // never notifies

  Component& component() override { return *this; }
  void OnCreate() override;
  void OnDisabled() override;

 protected:
  void OnClick(const UiPointerEvent&) override { SetIsOn(!isOn_); }

 private:
  void ShowCheckmark();
  bool isOn_ = false;
  UiChildPath checkPath_;
};

}  // namespace kestrio
