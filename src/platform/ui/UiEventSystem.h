#pragma once
// Pointer input for the widget trees: the app feeds mouse and touch events
// in window pixels (origin top left); each pointer id is followed on its own,
// so several controls can be held at once. A pointer that goes down on a
// widget presses the nearest button or toggle at or above it; moving past
// the drag threshold inside a scroll view drags the view instead (and the
// press is cancelled); coming up over the same button clicks it.
// Hit-testing follows the draw order: the topmost touchable widget wins.
#include <array>

#include "platform/ui/UiPressable.h"
#include "platform/ui/UiTree.h"

namespace kestrio {

class Engine;
class UiScrollView;

class UiEventSystem {
 public:
  static constexpr int kMaxPointers = 10;

  explicit UiEventSystem(Engine& engine);
  ~UiEventSystem();
  UiEventSystem(const UiEventSystem&) = delete;
  UiEventSystem& operator=(const UiEventSystem&) = delete;

  float dragThresholdPixels = 10;

  // A down for an id that is still down means its up was lost: the old
  // touch lets go without a click first.
  void PointerDown(int id, float x, float y);
  void PointerMove(int id, float x, float y);
  void PointerUp(int id, float x, float y);
  // Every pointer lets go without clicks (focus lost, app paused).
  void CancelAll();

  // Is a touchable widget under this window point?
  bool IsOverWidget(float x, float y);
  int pointersDown() const;
  // The widget the latest pointer press went to since the last call (the
  // keyboard focus follows it), or null.
  // The keyboard focus (UiFocus moves it). It lives here because this is
  // where a widget that is disabled or goes away is forgotten.
  UiPressable* focus = nullptr;

  UiPressable* TakeLastPressed() {
    UiPressable* p = lastPressed_;
    lastPressed_ = nullptr;
    return p;
  }

  // Drops every reference to a widget that goes away; with notify the widget
  // hears a release (or drag end) for each pointer that held it.
  static void ForgetEverywhere(UiPressable* widget, bool notify);
  static void ForgetEverywhere(UiScrollView* view, bool notify);

 private:
  struct Pointer {
    int id = -1;
    Vec2 position{0, 0}, downPosition{0, 0};
    UiPressable* pressed = nullptr;
    UiScrollView* dragTarget = nullptr;
    UiAffine dragToLocal;  // screen delta -> the view's local units
    bool dragging = false;
  };
  Pointer* Find(int id);
  void Cancel(Pointer& p);
  Vec2 ToScreen(float x, float y) const;  // window pixels -> screen pixels (y up)
  UiPointerEvent Event(const Pointer& p, Vec2 delta) const;

  Engine* engine_;
  UiTree tree_;
  std::array<Pointer, kMaxPointers> pointers_{};
  UiPressable* lastPressed_ = nullptr;
};

}  // namespace kestrio
