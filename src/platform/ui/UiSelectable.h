#pragma once
// What buttons and toggles share: the interactable flag, the looks for
// normal, pressed and disabled (tint or sprite swap on a target graphic) and
// the press bookkeeping the event system drives. Several fingers may hold the
// same widget; it is pressed while any of them is down.
#include <cstdint>

#include "platform/GameObject.h"
#include "platform/ui/UiTypes.h"

namespace kestrio {

class UiGraphic;
struct UiSprite;

enum class UiTransition : uint8_t { None, ColorTint, SpriteSwap };

struct UiPointerEvent {
  int pointerId = 0;
  Vec2 position{0, 0};       // window pixels, origin top left (as fed to the event system)
  Vec2 pressPosition{0, 0};  // where this pointer went down
  Vec2 delta{0, 0};          // window pixels since the previous event of this pointer
};

class UiSelectable {
 public:
  UiTransition transition = UiTransition::ColorTint;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  const UiSprite* pressedSprite = nullptr;
  const UiSprite* disabledSprite = nullptr;
  // The graphic showing the state; null: the graphic on the same object.
  // Not remapped when a template is copied: set it again on the copy.
  UiGraphic* targetGraphic = nullptr;

  UiSelectable() = default;
  UiSelectable(const UiSelectable& o);
  UiSelectable& operator=(const UiSelectable&) = delete;
  virtual ~UiSelectable();

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool isPressed() const { return pressCount_ > 0; }
  virtual Component& component() = 0;

  // Event system side. inside: the pointer is over this widget.
  void PointerDown(const UiPointerEvent& e);
  void PointerUp(const UiPointerEvent& e, bool inside);
  void PointerCancel(const UiPointerEvent& e);  // released without a click (drag took over, widget gone)
  // Called while the tree is gathered: applies the look for the effective state.
  void ApplyLook(UiGraphic* sameObjectGraphic, bool effectiveInteractable);
  bool lastEffectiveInteractable() const { return effectiveInteractable_; }

 protected:
  virtual void OnPress(const UiPointerEvent&) {}
  virtual void OnRelease(const UiPointerEvent&) {}
  virtual void OnClick(const UiPointerEvent&) {}

 private:
  bool interactable_ = true;
  bool effectiveInteractable_ = true;
  int pressCount_ = 0;
};

}  // namespace kestrio
