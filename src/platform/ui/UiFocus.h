#pragma once
// Keyboard and controller focus for the widget trees. The arrow keys or the
// d-pad move a visible ring to the nearest interactable widget in that
// direction among those on top at their centre (so a modal popup keeps the
// focus inside it), and the accept key presses the focused widget through
// the event system, exactly as a tap at its centre would: same hit test,
// same looks, same click sound. A pointer press moves the focus to the
// widget it pressed, so pointer and focus never disagree.
#include <string>
#include <vector>

#include "platform/ui/UiTree.h"
#include "platform/ui/UiTypes.h"

namespace kestrio {

class Engine;
class GameObject;
class UiEventSystem;
class UiPressable;

enum class UiDirection { Left, Right, Up, Down };

class UiFocus {
 public:
  // The pointer id the accept key presses with; never a real finger's.
  static constexpr int kPointerId = 9;

  UiFocus(Engine& engine, UiEventSystem& events);
  ~UiFocus();
  UiFocus(const UiFocus&) = delete;
  UiFocus& operator=(const UiFocus&) = delete;

  // With no focus yet, any direction takes the first widget in reading
  // order (top left first). False when nothing lies that way.
  bool Move(UiDirection direction);
  // Presses and releases the focused widget at its centre. False when
  // nothing is focused or it is no longer usable.
  bool Activate();
  // Presses and releases another widget at its centre, as a tap there
  // would, when a tap would reach it now; the focus stays where it is.
  bool Press(const UiPressable* widget);
  // Gives the focus to a widget (a pointer pressed it); null clears it.
  void Follow(UiPressable* pressed);
  // Each frame, after the frame's input: follows a pointer press and, while
  // the ring shows, drops a focus that is covered and places the ring. (A
  // widget that is disabled or goes away loses the focus at once, in the
  // event system.)
  void Update();

  UiPressable* focused() const;
  GameObject* focusedObject() const;
  // The ring shows only while the player navigates with keys or a pad.
  bool ringShown() const { return ringShown_; }
  void ShowRing(bool on) { ringShown_ = on; }

  struct Candidate {
    UiPressable* pressable = nullptr;
    GameObject* object = nullptr;
    UiBox screen;  // pixels, origin lower left
  };
  // Widgets that can take the focus now, in draw order.
  const std::vector<Candidate>& Candidates();

 private:
  void Gather();
  int IndexOf(const UiPressable* p) const;
  void PlaceRing(const UiBox* box);
  void TapAt(const UiBox& box);

  Engine* engine_;
  UiEventSystem* events_;
  UiTree tree_;
  std::vector<Candidate> candidates_;
  bool ringShown_ = false;
  GameObject* ring_ = nullptr;  // canvas with four edge bars
};

// The screen rectangle of a gathered node (pixels, origin lower left).
UiBox UiNodeScreenBox(const UiNode& node);

}  // namespace kestrio
