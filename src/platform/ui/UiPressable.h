#pragma once
// What buttons and toggles share: the interactable flag, the looks for
// normal, pressed and disabled (tint or sprite swap on a target drawable) and
// the press bookkeeping the event system drives. Several fingers may hold the
// same widget; it is pressed while any of them is down.
#include <cstdint>

#include "platform/GameObject.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTypes.h"

namespace kestrio {

class UiDrawable;
struct UiSprite;

enum class UiLook : uint8_t { None, Tint, Sprites };

struct UiPointerEvent {
  int pointerId = 0;
  Vec2 position{0, 0};       // window pixels, origin top left (as fed to the event system)
  Vec2 downPosition{0, 0};  // where this pointer went down
  Vec2 delta{0, 0};          // window pixels since the previous event of this pointer
};

class UiPressable {
 public:
  UiLook look = UiLook::Tint;
  Color tintNormal{1, 1, 1, 1};
  Color tintPressed{0.78f, 0.78f, 0.78f, 1};
  Color tintDisabled{0.78f, 0.78f, 0.78f, 0.5f};
  const UiSprite* spritePressed = nullptr;
  const UiSprite* spriteDisabled = nullptr;
  // The drawable showing the state; null: the drawable on the same object.
  // When the drawable is on this object or beneath it, a copy of the tree
  // points at its own copy of the drawable.
  UiDrawable* lookTarget = nullptr;
  // The screen's main action: the keys' first focus lands here, not on
  // whatever comes first in reading order.
  bool firstFocus = false;

  UiPressable() = default;
  UiPressable(const UiPressable& o);
  UiPressable& operator=(const UiPressable&) = delete;
  virtual ~UiPressable();

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool isPressed() const { return pressCount_ > 0; }
  virtual Component& component() = 0;

  // Event system side. inside: the pointer is over this widget.
  void PointerDown(const UiPointerEvent& e);
  void PointerUp(const UiPointerEvent& e, bool inside);
  void PointerCancel(const UiPointerEvent& e);  // released without a click (drag took over, widget gone)
  // Called while the tree is gathered: applies the look for the effective state.
  void ApplyLook(UiDrawable* sameObjectDrawable, bool effectiveInteractable);
  bool lastEffectiveInteractable() const { return effectiveInteractable_; }

 protected:
  // Call from OnCreate: a copy re-points lookTarget into its own tree.
  void RemapAfterCopy();
  virtual void OnPress(const UiPointerEvent&) {}
  virtual void OnRelease(const UiPointerEvent&) {}
  virtual void OnClick(const UiPointerEvent&) {}

 private:
  bool interactable_ = true;
  bool effectiveInteractable_ = true;
  int pressCount_ = 0;
  bool copied_ = false;
  UiChildPath targetPath_;
};

}  // namespace kestrio
