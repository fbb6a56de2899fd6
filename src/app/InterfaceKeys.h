#pragma once
// The keyboard and game controller on every screen, through the screens' own
// widgets: the arrows or the d-pad move the focus ring (the top layer only),
// Enter, Space or the pad's A press the focused widget as a tap would, and
// Escape or the pad's B is the device's back key, which each screen handles
// by its own rules. While a race is being ridden the same keys ride instead
// (RaceControls): only P or Start, the pause button's keys, act here.
// The window and scripted headless runs both call it each frame, so a key in
// a script goes the player's way.
#include <cstdint>

#include "app/ControlsCard.h"
#include "platform/Input.h"
#include "platform/ui/UiFocus.h"

namespace kestrio {

class Engine;
class HUDManager;
class MenuManager;
class SettingsManager;
struct Services;
class UiEventSystem;
struct DeviceState;

class InterfaceKeys {
 public:
  // How far the stick must lean to count as a d-pad press.
  static constexpr float kStickPress = 0.6f;

  // `services`: the run's services, as the app holds them; read each frame,
  // so they may be filled in after the keys are made (none: no advert or quit popup).
  // `settings`: the Controls buttons' hook and the card's keys.
  InterfaceKeys(Engine& engine, UiEventSystem& events, const Services* services = nullptr,
                SettingsManager* settings = nullptr);

  // After the frame's input is in and its pointers have reached the event
  // system, before the engine steps.
  void Frame(const Input& input);

  UiFocus& focus() { return focus_; }
  ControlsCard& controlsCard() { return card_; }

 private:
  void NoteDevice(const Input& input, DeviceState& device);
  // Keys and pads ride without the on-screen pedals and arrows; the next
  // touch or click brings them back. Applied when it changes, per race.
  void ShowTouchControls(HUDManager* hud, bool shown);
  // A race is on the road and nothing covers it: the keys ride.
  bool Riding(const HUDManager* hud) const;
  bool StickLean(const ControllerState& pad, UiDirection& dir);
  MenuManager* Garage();  // the menu, when its garage page is up
  bool PickBike(int step, bool always);
  void TurnMode();
  bool PopupOver(const MenuManager& menu) const;  // a popup covers the garage
  void FollowMissions();

  bool AdvertShown() const;

  Engine* engine_;
  const Services* services_;
  SettingsManager* settings_;
  UiFocus focus_;
  ControlsCard card_;
  uint64_t touchRace_ = 0;  // the race number the pedals were last set for (an address can be reused)
  bool touchShown_ = true;
  int stickHeld_ = -1;  // the direction the stick already pressed, until it comes back
};

}  // namespace kestrio
