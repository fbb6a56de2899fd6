#pragma once
// Handles for the HUD widgets that other race components write or read as
// plain values: the bike assigns numbers and flags, and the handle puts them
// on the widget (text, fill amount, shown, enabled). Every handle tolerates a
// missing widget, so a race without a laid-out HUD still runs. Each bound
// handle takes its widget from the layout by name (see UiBind.h).
#include <cstddef>
#include <string_view>

#include "platform/GameObject.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace kestrio {

class UiNameIndex;

// Writes "{0}" of the number (or "{0} {1}" with a suffix) into a text widget,
// through a stack buffer: no allocation once the text's storage has grown.
void HudWriteNumber(UiText* text, float value, const char* suffix);
void HudWriteNumber(UiText* text, int value, const char* suffix);

template <class T>
class HudNumber {
 public:
  UiText* widget = nullptr;
  const char* suffix = nullptr;  // "{0} {1}" with this as {1} when set

  explicit HudNumber(const char* s = nullptr) : suffix(s) {}
  bool Bind(GameObject* o, const UiNameIndex&, std::string_view) {
    widget = o ? o->GetComponent<UiText>() : nullptr;
    return widget != nullptr;
  }
  HudNumber& operator=(T v) {
    // The same number on the same widget is already shown: skip the formatting.
    if (widget && widget == shownOn_ && v == value_) return *this;
    value_ = v;
    HudWriteNumber(widget, v, suffix);
    shownOn_ = widget;
    return *this;
  }
  operator T() const { return value_; }

 private:
  T value_{};
  const UiText* shownOn_ = nullptr;
};

// An image's fill amount (0..1).
class HudFill {
 public:
  UiImage* widget = nullptr;
  bool Bind(GameObject* o, const UiNameIndex& index, std::string_view name);
  HudFill& operator=(float v) {
    value_ = v;
    if (widget) widget->SetFillAmount(v);
    return *this;
  }
  operator float() const { return widget ? widget->fillAmount : value_; }

 private:
  float value_ = 1;
};

// An object shown or hidden (up to two objects moved together).
class HudShown {
 public:
  GameObject* object = nullptr;
  GameObject* second = nullptr;
  bool Bind(GameObject* o, const UiNameIndex& index, std::string_view name);  // the one object
  HudShown& operator=(bool on) {
    shown_ = on;
    if (object) object->SetActive(on);
    if (second) second->SetActive(on);
    return *this;
  }
  // What it was last set to (what the screen asked for, not read back off the widget).
  operator bool() const { return shown_; }

 private:
  bool shown_ = false;
};

// A graphic (image or text) enabled or disabled while its object stays.
class HudEnabled {
 public:
  Component* widget = nullptr;
  bool Bind(GameObject* o, const UiNameIndex& index, std::string_view name);  // the object's graphic
  HudEnabled& operator=(bool on) {
    on_ = on;
    if (widget) widget->SetEnabled(on);
    return *this;
  }
  operator bool() const { return on_; }

 private:
  bool on_ = false;
};

// A popup: a layer with group opacity (the panel) and its sliding inner box.
// Whether it is up is the flow's to say (RaceFlow); the handle only moves it.
class HudPopup {
 public:
  UiLayer* panel = nullptr;
  UiRect* box = nullptr;
  bool closing = false;
  // The layer on the named object and the box on the object named "name.box".
  bool Bind(GameObject* o, const UiNameIndex& index, std::string_view name);
  HudPopup& operator=(bool on) {
    shown_ = on;
    closing = false;
    if (panel) panel->gameObject().SetActive(on);
    return *this;
  }
  // On screen and not sliding out: what a player sees (tests and the slide ask this).
  bool open() const { return (panel ? panel->gameObject().activeSelf() : shown_) && !closing; }
  bool ready() const { return panel && box; }

 private:
  bool shown_ = false;
};

// The continue offer's group opacity, which the race fades after a paid continue.
class HudAlpha {
 public:
  UiLayer* layer = nullptr;
  HudAlpha& operator=(float a) {
    value_ = a;
    if (layer) layer->alpha = a;
    return *this;
  }
  operator float() const { return layer ? layer->alpha : value_; }

 private:
  float value_ = 1;
};

// A plain value the race sets; the HUD hears each assignment and puts it on
// its widgets (the result screen's buttons, the popups' contents).
template <class T, class Owner>
class HudWatched {
 public:
  using Hook = void (*)(Owner&);
  HudWatched(Owner* owner, Hook hook, T initial) : owner_(owner), hook_(hook), value_(initial) {}
  // A copied HUD must not report to the original one.
  HudWatched(const HudWatched& o) : owner_(nullptr), hook_(o.hook_), value_(o.value_) {}
  HudWatched& operator=(const HudWatched&) = delete;
  HudWatched& operator=(T v) {
    value_ = v;
    if (owner_ && hook_) hook_(*owner_);
    return *this;
  }
  operator T() const { return value_; }
  void Rebind(Owner* owner) { owner_ = owner; }

 private:
  Owner* owner_;
  Hook hook_;
  T value_;
};

}  // namespace kestrio
